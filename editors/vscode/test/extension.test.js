'use strict';
// The bundled extension (vscode-languageclient inside) under Node, with the
// stand-in for VS Code's API, against the real lvbtool lsp: other .ini and
// text files start nothing; a description is taken as one by its content
// (its first line blank, its GBK bytes decoded wrongly); diagnostics,
// completion, hover, quick fixes and the outline come through, also after
// edits on lines with CJK and emoji; a server that dies is started again
// with a message, and one that keeps dying is left stopped with another.
// env: EXTENSION_BUNDLE (dist/extension.js), LVBTOOL
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { installStub, watchChildren, until } = require('./vscode_stub');

const harness = installStub();
const children = watchChildren();
const extension = require(path.resolve(process.env.EXTENSION_BUNDLE));

const demoBytes = fs.readFileSync(path.join(__dirname, '..', '..', '..', 'examples', 'demo.ini'));
const demoText = new TextDecoder('gbk').decode(demoBytes);
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'diy2lvb-vscode-'));
harness.settings['diy2lvb.lvbtoolPath'] = path.resolve(process.env.LVBTOOL);
const servers = () => children.filter((c) => c.args && c.args[0] === 'lsp');
const alive = () => servers().filter((c) => c.child.exitCode === null && c.child.signalCode === null);

test.after(async () => {
  await extension.deactivate();
  fs.rmSync(folder, { recursive: true, force: true });
});

extension.activate({ subscriptions: [], extensionPath: folder });

test('other .ini and text files start no server and say nothing', async () => {
  const latin1 = path.join(folder, 'latin1.ini');
  harness.files.set(latin1, Buffer.from('[G\xe9n\xe9ral]\nnom=caf\xe9\n', 'latin1'));
  harness.open(latin1, '[G\uFFFDn\uFFFDral]\nnom=caf\uFFFD\n');
  const settings = harness.open(path.join(folder, 'settings.ini'), '[section]\nkey=value\n');
  const notes = harness.open(path.join(folder, 'notes.txt'), '写关卡的笔记：[文件信息] 放在最前面\n', 'plaintext');
  await new Promise((r) => setTimeout(r, 200));
  assert.deepStrictEqual([settings, notes].map((d) => d.languageId), ['ini', 'plaintext']);
  assert.strictEqual(servers().length, 0);
  assert.deepStrictEqual(harness.shown, []);
});

let demo;
test('a description is taken by its content and served', async () => {
  // A GBK file VS Code decoded as UTF-8: no header in the text, four in the bytes.
  const wrongPath = path.join(folder, 'wrong.ini');
  harness.files.set(wrongPath, demoBytes);
  const wrong = harness.open(wrongPath, demoBytes.toString('utf8'));
  // Blank lines before the first header, as plain text.
  const demoPath = path.join(folder, 'demo.txt');
  const published = harness.diagnosticsFor(harness.vscode.Uri.file(demoPath));
  demo = harness.open(demoPath, '\n \n' + demoText, 'plaintext');
  await until(() => demo.languageId === 'diy2lvb' && wrong.languageId === 'diy2lvb', 'both taken as descriptions');
  const list = await published;
  assert.strictEqual(servers().length, 1, 'one server for all descriptions: ' + JSON.stringify(children.map(c => [c.args, c.child.exitCode]), null, 1) + harness.output.join('\n'));
  assert.strictEqual(list.length, 1, JSON.stringify(list));
  assert.deepStrictEqual(list[0].range, new harness.vscode.Range(39, 0, 39, 13));
  assert.match(list[0].message, /第 4 波第 5 个僵尸排在空缺/);

  const at = (line, character) => new harness.vscode.Position(line, character);
  const completion = await harness.providers.completion.provideCompletionItems(demo, at(24, 9), harness.token(),
    { triggerKind: 0 });
  const items = Array.isArray(completion) ? completion : completion.items;
  const zombie = items.find((i) => (i.label.label || i.label) === '普通僵尸');
  assert.ok(zombie, 'no 普通僵尸 in the completion');
  assert.strictEqual(zombie.kind, harness.vscode.CompletionItemKind.EnumMember);

  const hover = await harness.providers.hover.provideHover(demo, at(24, 10), harness.token());
  assert.match([].concat(hover.contents).map((c) => c.value).join(''), /普通僵尸：僵尸，id 0/);

  const symbols = await harness.providers.documentSymbol.provideDocumentSymbols(demo, harness.token());
  assert.deepStrictEqual(symbols.map((s) => s.name), ['文件信息', '基础信息', '波数信息', '卡片信息']);
  assert.deepStrictEqual(symbols[2].children.map((s) => s.name), ['第1波', '第2波', '第4波']);
});

test('edits on lines with CJK and emoji keep their columns', async () => {
  const uri = demo.uri;
  const Range = harness.vscode.Range;
  assert.strictEqual(demo.lineAt(24).text, '第1波僵尸1类型=普通僵尸');
  // 僵 -> 疆 in the name: one character replaced inside the line.
  let changed = harness.diagnosticsFor(uri, (list) => list.some((d) => d.range.start.line === 24));
  harness.edit(demo, new Range(24, 11, 24, 12), '疆');
  const typo = (await changed).find((d) => d.range.start.line === 24);
  assert.deepStrictEqual(typo.range, new Range(24, 9, 24, 13));

  const actions = await harness.providers.codeActions.provideCodeActions(demo, new Range(24, 0, 24, 0),
    { diagnostics: [typo], triggerKind: 1, only: undefined }, harness.token());
  const fix = actions.find((a) => a.title === '改成“普通僵尸”');
  assert.ok(fix, 'no quick fix: ' + JSON.stringify(actions.map((a) => a.title)));
  assert.deepStrictEqual(fix.edit.edits.map((e) => [e.range, e.newText]), [[new Range(24, 9, 24, 13), '普通僵尸']]);
  harness.edit(demo, fix.edit.edits[0].range, fix.edit.edits[0].newText);

  // An emoji (two UTF-16 units) typed before a misspelt name: the finding spans both.
  const spansEmoji = (d) => d.range.start.line === 24 && d.range.end.character === 15;
  changed = harness.diagnosticsFor(uri, (list) => list.some(spansEmoji));
  harness.edit(demo, new Range(24, 11, 24, 12), '疆');
  harness.edit(demo, new Range(24, 9, 24, 9), '🧟');
  const marked = (await changed).find(spansEmoji);
  assert.strictEqual(demo.getText(marked.range), '🧟普通疆尸');
  harness.edit(demo, new Range(24, 9, 24, 11), '');
  harness.edit(demo, new Range(24, 11, 24, 12), '僵');
  // A line split inside the name moves the later finding down a line.
  const gap = (line) => (list) => list.some((d) => /第 4 波第 5 个僵尸/.test(d.message) && d.range.start.line === line);
  changed = harness.diagnosticsFor(uri, gap(40));
  harness.edit(demo, new Range(24, 11, 24, 11), '\n');
  await changed;
  // Joined again: the text the server had at the start, one finding again.
  changed = harness.diagnosticsFor(uri, (list) => list.length === 1 && gap(39)(list));
  harness.edit(demo, new Range(24, 11, 25, 0), '');
  assert.strictEqual(demo.lineAt(24).text, '第1波僵尸1类型=普通僵尸');
  assert.deepStrictEqual((await changed)[0].range, new Range(39, 0, 39, 13));
});

test('a server that dies is started again with a message, one that keeps dying is left stopped', async () => {
  harness.shown.length = 0;
  const first = alive();
  assert.strictEqual(first.length, 1);
  const republished = harness.diagnosticsFor(demo.uri, (list) => list.length === 1);
  first[0].child.kill('SIGKILL');
  await until(() => alive().length === 1 && alive()[0] !== first[0], 'a new server');
  await republished;
  assert.deepStrictEqual(harness.shown.map((s) => [s.kind, s.message]),
    [['warning', 'lvbtool lsp 意外退出了，已经重新启动。']]);

  // Four more deaths within three minutes, each once the new server has
  // answered: the fifth is one too many.
  for (let death = 2; death <= 5; ++death) {
    const served = harness.diagnosticsFor(demo.uri, (list) => list.length === 1);
    alive()[0].child.kill('SIGKILL');
    if (death < 5) await served;
  }
  await until(() => harness.shown.length === 5, 'the last message');
  await new Promise((r) => setTimeout(r, 300));
  assert.strictEqual(alive().length, 0, 'started again after giving up');
  assert.strictEqual(servers().length, 5);
  assert.match(harness.shown[4].message, /三分钟内意外退出了 5 次，不再重新启动/);

  // The command starts it again.
  const back = harness.diagnosticsFor(demo.uri, (list) => list.length === 1);
  await harness.commands['diy2lvb.restartServer']();
  await back;
  assert.strictEqual(alive().length, 1);
});

test('closing the editor ends the server cleanly', async () => {
  const server = alive()[0];
  const exited = new Promise((resolve) => server.child.once('exit', (code) => resolve(code)));
  await extension.deactivate();
  assert.strictEqual(await exited, 0);
});
