'use strict';
// The extension's side of the protocol against the real lvbtool lsp: framing
// both ways, a request answered, a notification received, a clean stop.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { LspConnection } = require('./lsp_connection');

const lvbtool = process.env.LVBTOOL || 'lvbtool';
const demo = path.join(__dirname, '..', '..', 'examples', 'demo.ini');

test('talks to lvbtool lsp', async () => {
  let published;
  const diagnostics = new Promise((resolve) => { published = resolve; });
  let exited;
  const exit = new Promise((resolve) => { exited = resolve; });
  const connection = new LspConnection(lvbtool, ['lsp'], (method, params) => {
    if (method === 'textDocument/publishDiagnostics') published(params);
  }, exited);
  const init = await connection.request('initialize', { processId: process.pid, capabilities: {} });
  assert.strictEqual(init.capabilities.positionEncoding, 'utf-16');
  connection.notify('initialized', {});
  const text = new TextDecoder('gbk').decode(fs.readFileSync(demo));
  const uri = 'file:///demo.ini';
  connection.notify('textDocument/didOpen', { textDocument: { uri, languageId: 'diy2lvb', version: 1, text } });
  const params = await diagnostics;
  assert.strictEqual(params.diagnostics.length, 1);
  assert.strictEqual(params.diagnostics[0].range.start.line, 37);
  const list = await connection.request('textDocument/completion',
    { textDocument: { uri }, position: { line: 22, character: 9 } });
  assert.ok(list.items.some((item) => item.label === '普通僵尸'));
  await assert.rejects(connection.request('textDocument/rename', { textDocument: { uri } }));
  await connection.stop();
  assert.strictEqual(await exit, 0);
});
