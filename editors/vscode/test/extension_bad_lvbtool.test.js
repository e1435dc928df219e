'use strict';
// The bundled extension where lvbtool cannot be found: nothing is said while
// only other files are open, one message for any number of descriptions, a
// new one when the setting names another missing program; one that ends at
// once (no `lsp` command) is said once and not tried again, without a promise
// left rejected unhandled (the test runner fails on one); the server starts
// once the setting names the real one.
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
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'diy2lvb-vscode-'));
const description = '[文件信息]\n文件版本=1\n';

test.after(async () => {
  await extension.deactivate();
  fs.rmSync(folder, { recursive: true, force: true });
});

test('a missing lvbtool is said once, with where to set it', async () => {
  process.env.PATH = folder;  // no lvbtool on it
  extension.activate({ subscriptions: [], extensionPath: folder });
  harness.open(path.join(folder, 'other.ini'), '[section]\nkey=value\n');
  await new Promise((r) => setTimeout(r, 100));
  assert.deepStrictEqual(harness.shown, []);

  for (const name of ['a.ini', 'b.ini', 'c.txt']) harness.open(path.join(folder, name), description);
  await until(() => harness.vscode.workspace.textDocuments.filter((d) => d.languageId === 'diy2lvb').length === 3,
    'three descriptions');
  assert.strictEqual(harness.shown.length, 1);
  assert.strictEqual(harness.shown[0].kind, 'warning');
  assert.match(harness.shown[0].message, /^找不到 lvbtool：PATH 上没有.*diy2lvb\.lvbtoolPath/);
  assert.deepStrictEqual(harness.shown[0].items, ['选择 lvbtool…', '打开设置']);

  // The person opens the settings from the message and names a wrong file.
  harness.answer = ({ items }) => items[1];
  harness.changeSetting('diy2lvb.lvbtoolPath', path.join(folder, 'lvbtool'));
  await until(() => harness.shown.length === 2, 'a message for the setting');
  assert.match(harness.shown[1].message, /设置 diy2lvb\.lvbtoolPath 写的是“.*lvbtool”，那里没有这个程序/);
  await until(() => harness.executed.length === 1, 'the settings opened');
  assert.deepStrictEqual(harness.executed[0], ['workbench.action.openSettings', 'diy2lvb.lvbtoolPath']);
  harness.open(path.join(folder, 'd.ini'), description);
  await new Promise((r) => setTimeout(r, 100));
  assert.strictEqual(harness.shown.length, 2);
  assert.strictEqual(children.length, 0);

  // A program that ends at once, as an lvbtool without `lsp` would.
  const old = path.join(folder, 'old-lvbtool');
  fs.writeFileSync(old, '#!/bin/sh\necho "未知的命令：$1" >&2\nexit 2\n');
  fs.chmodSync(old, 0o755);
  harness.changeSetting('diy2lvb.lvbtoolPath', old);
  await until(() => harness.shown.length === 3, 'a message for a program that ends at once');
  await new Promise((r) => setTimeout(r, 300));
  assert.strictEqual(children.length, 1, 'tried again');
  assert.deepStrictEqual(harness.shown.slice(2).map((s) => [s.kind, s.message.split('，')[0]]),
    [['warning', `lvbtool lsp 没有启动起来（${old} 一开始就退出了）`]]);

  const served = harness.diagnosticsFor(harness.vscode.Uri.file(path.join(folder, 'a.ini')));
  harness.changeSetting('diy2lvb.lvbtoolPath', path.resolve(process.env.LVBTOOL));
  await served;
  assert.strictEqual(children.length, 2);
  assert.strictEqual(harness.shown.length, 3);
});
