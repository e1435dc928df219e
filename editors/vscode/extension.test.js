'use strict';
// The extension's glue under Node, with a stand-in for the parts of the VS
// Code API it uses, against the real lvbtool lsp: a GBK description is taken
// as one (by its text, or by its bytes when it was decoded wrongly), and
// diagnostics, completion, hover, quick fixes and the outline come through.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const Module = require('module');

const demoPath = path.join(__dirname, '..', '..', 'examples', 'demo.ini');
const demoBytes = fs.readFileSync(demoPath);

class Range {
  constructor(a, b, c, d) { Object.assign(this, { start: { line: a, character: b }, end: { line: c, character: d } }); }
  isEqual(o) { return JSON.stringify(this) === JSON.stringify(o); }
}
const listeners = { open: [], change: [], close: [] };
const providers = {};
const published = new Map();
let published_ = () => {};
const vscode = {
  Range,
  Uri: { parse: (s) => ({ scheme: s.split(':')[0], toString: () => s }) },
  DiagnosticSeverity: { Error: 0, Warning: 1, Information: 2, Hint: 3 },
  Diagnostic: class { constructor(range, message, severity) { Object.assign(this, { range, message, severity }); } },
  CompletionItem: class { constructor(label, kind) { Object.assign(this, { label, kind }); } },
  CompletionList: class { constructor(items, isIncomplete) { Object.assign(this, { items, isIncomplete }); } },
  MarkdownString: class { constructor() { this.value = ''; } appendText(t) { this.value += t; return this; } },
  Hover: class { constructor(contents, range) { Object.assign(this, { contents, range }); } },
  CodeActionKind: { QuickFix: 'quickfix' },
  CodeAction: class { constructor(title, kind) { Object.assign(this, { title, kind }); } },
  WorkspaceEdit: class {
    constructor() { this.edits = []; }
    replace(uri, range, text) { this.edits.push({ uri: uri.toString(), range, text }); }
  },
  DocumentSymbol: class {
    constructor(name, detail, kind, range, selectionRange) { Object.assign(this, { name, detail, kind, range, selectionRange }); }
  },
  window: { showErrorMessage: (m) => { throw new Error(m); }, activeTextEditor: undefined },
  commands: { registerCommand: (name, f) => { providers[name] = f; return {}; } },
  workspace: {
    textDocuments: [],
    workspaceFolders: undefined,
    getConfiguration: () => ({ get: () => process.env.LVBTOOL || 'lvbtool' }),
    fs: { readFile: async () => new Uint8Array(demoBytes) },
    onDidOpenTextDocument: (f) => { listeners.open.push(f); return {}; },
    onDidChangeTextDocument: (f) => { listeners.change.push(f); return {}; },
    onDidCloseTextDocument: (f) => { listeners.close.push(f); return {}; },
  },
  languages: {
    createDiagnosticCollection: () => ({
      set: (uri, list) => { published.set(uri.toString(), list); published_(uri.toString(), list); },
      delete: (uri) => published.delete(uri.toString()),
    }),
    setTextDocumentLanguage: async (document, id) => {
      listeners.close.forEach((f) => f(document));
      document.languageId = id;
      listeners.open.forEach((f) => f(document));
      return document;
    },
    registerCompletionItemProvider: (s, p) => { providers.completion = p; return {}; },
    registerHoverProvider: (s, p) => { providers.hover = p; return {}; },
    registerCodeActionsProvider: (s, p) => { providers.codeActions = p; return {}; },
    registerDocumentSymbolProvider: (s, p) => { providers.symbols = p; return {}; },
  },
};
const resolve = Module._resolveFilename;
Module._resolveFilename = function (request, ...rest) {
  return request === 'vscode' ? 'vscode' : resolve.call(this, request, ...rest);
};
require.cache.vscode = { id: 'vscode', filename: 'vscode', loaded: true, exports: vscode };

function documentOf(uri, text) {
  let lines = text.split(/\r\n|\n/);
  const document = {
    uri: vscode.Uri.parse(uri), fileName: uri.replace('file://', ''), languageId: 'ini', version: 1,
    get lineCount() { return lines.length; },
    lineAt: (n) => ({ text: lines[n] }),
    getText: () => lines.join('\n'),
    setText(t) { lines = t.split('\n'); this.version += 1; },
  };
  return document;
}

const diagnosticsFor = (uri) => new Promise((done) => {
  published_ = (u, list) => { if (u === uri) done(list); };
});

const extension = require('./extension');
test.after(() => extension.deactivate());

test('the extension passes everything through', async () => {
  const good = documentOf('file:///levels/demo.ini', new TextDecoder('gbk').decode(demoBytes));
  // The same file decoded as UTF-8: its first line is no header any more.
  const wrong = documentOf('file:///levels/wrong.ini', demoBytes.toString('utf8'));
  const other = documentOf('file:///levels/other.ini', '[section]\nkey=value\n');
  vscode.workspace.fs.readFile = async (uri) =>
    new Uint8Array(uri.toString().endsWith('other.ini') ? Buffer.from('[section]\n') : demoBytes);
  vscode.workspace.textDocuments.push(good, wrong, other);
  const first = diagnosticsFor(good.uri.toString());
  extension.activate({ subscriptions: [] });
  const list = await first;
  assert.strictEqual(good.languageId, 'diy2lvb');
  await new Promise((r) => setTimeout(r, 100));
  assert.strictEqual(wrong.languageId, 'diy2lvb');
  assert.strictEqual(other.languageId, 'ini');
  assert.strictEqual(list.length, 1);
  assert.deepStrictEqual(list[0].range, new Range(37, 0, 37, 13));

  const completion = await providers.completion.provideCompletionItems(good, { line: 22, character: 9 });
  const zombie = completion.items.find((i) => i.label === '普通僵尸' || i.label.label === '普通僵尸');
  assert.ok(zombie);
  assert.strictEqual(zombie.kind, 19);  // EnumMember, counted from 0
  assert.deepStrictEqual(zombie.range, new Range(22, 9, 22, 13));

  const hover = await providers.hover.provideHover(good, { line: 22, character: 10 });
  assert.match(hover.contents.value, /普通僵尸：僵尸，id 0/);

  const symbols = await providers.symbols.provideDocumentSymbols(good);
  assert.deepStrictEqual(symbols.map((s) => s.name), ['文件信息', '基础信息', '波数信息', '卡片信息']);
  assert.deepStrictEqual(symbols[2].children.map((s) => s.name), ['第1波', '第2波', '第4波']);

  const changed = diagnosticsFor(good.uri.toString());
  good.setText(good.getText().replace('第1波僵尸1类型=普通僵尸', '第1波僵尸1类型=普通疆尸'));
  listeners.change.forEach((f) => f({ document: good }));
  const typo = (await changed).find((d) => d.range.start.line === 22);
  assert.deepStrictEqual(typo.range, new Range(22, 9, 22, 13));
  const actions = await providers.codeActions.provideCodeActions(good, new Range(22, 0, 22, 0), { diagnostics: [typo] });
  assert.strictEqual(actions.length, 1);
  assert.deepStrictEqual(actions[0].diagnostics, [typo]);
  assert.deepStrictEqual(actions[0].edit.edits, [{ uri: good.uri.toString(), range: new Range(22, 9, 22, 13), text: '普通僵尸' }]);

  listeners.close.forEach((f) => f(good));
  assert.ok(!published.has(good.uri.toString()));
});
