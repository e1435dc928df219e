'use strict';
// Brings `lvbtool lsp` to level descriptions through vscode-languageclient.
// The server is started when the first description is open, never for other
// files, and started again when it dies; the knowledge is all in lvbtool.
const vscode = require('vscode');
const { LanguageClient, CloseAction, ErrorAction } = require('vscode-languageclient/node');
const { textHasHeader, bytesHaveGbkHeader } = require('./description_detection');
const { findLvbtool } = require('./lvbtool_path');
const { say } = require('./messages');

const LANGUAGE = 'diy2lvb';
// A server that ends more often than this within the window is left stopped.
const RESTARTS = 4;
const RESTART_WINDOW_MS = 3 * 60 * 1000;

let extensionPath;
let output;
let client;
let told;  // the missing lvbtool already said (one message for each setting)
let restarts = [];

const words = (what, ...args) => say(vscode.env.language, what, ...args);
const descriptionOpen = () => vscode.workspace.textDocuments.some((d) => d.languageId === LANGUAGE);

// A description VS Code has not recognised: ini or plain text whose lines
// hold a section header, or whose bytes do (a GBK file decoded otherwise;
// its bytes are read only when the text looks wrongly decoded or it is an .ini).
async function isDescription(document) {
  if (document.languageId !== 'ini' && document.languageId !== 'plaintext') return false;
  const text = document.getText();
  if (textHasHeader(text)) return true;
  if (document.uri.scheme !== 'file') return false;
  if (!text.includes('\uFFFD') && !document.fileName.toLowerCase().endsWith('.ini')) return false;
  try {
    return bytesHaveGbkHeader(await vscode.workspace.fs.readFile(document.uri));
  } catch {
    return false;
  }
}

// (A document closed meanwhile cannot change its language: nothing to do.)
const adopt = (document) => isDescription(document)
  .then((yes) => yes && vscode.languages.setTextDocumentLanguage(document, LANGUAGE)).catch(() => {});

async function tellMissing(missing) {
  if (told === missing) return;
  told = missing;
  const choose = words('choose'), settings = words('openSettings');
  const answer = await vscode.window.showWarningMessage(
    missing ? words('missingNamed', missing) : words('missing'), choose, settings);
  if (answer === settings) {
    await vscode.commands.executeCommand('workbench.action.openSettings', 'diy2lvb.lvbtoolPath');
  } else if (answer === choose) {
    const picked = await vscode.window.showOpenDialog({ canSelectMany: false, openLabel: choose });
    if (picked && picked.length)
      await vscode.workspace.getConfiguration('diy2lvb').update('lvbtoolPath', picked[0].fsPath,
        vscode.ConfigurationTarget.Global);
  }
}

const errorHandler = {
  error: () => ({ action: ErrorAction.Continue, handled: true }),
  closed() {
    const now = Date.now();
    restarts = restarts.filter((t) => now - t < RESTART_WINDOW_MS).concat(now);
    const again = restarts.length <= RESTARTS;
    const message = again ? words('restarted') : words('givenUp', restarts.length);
    if (!again) restarts = [];
    const show = words('showOutput');
    vscode.window.showWarningMessage(message, show).then((answer) => { if (answer === show) output.show(true); });
    return { action: again ? CloseAction.Restart : CloseAction.DoNotRestart, handled: true };
  },
};

// Starts the server when a description is open and none runs.
function ensureClient() {
  if (client || !descriptionOpen()) return;
  const found = findLvbtool(vscode.workspace.getConfiguration('diy2lvb').get('lvbtoolPath'), extensionPath);
  if (found.missing !== undefined) {
    tellMissing(found.missing);
    return;
  }
  client = new LanguageClient(LANGUAGE, 'lvbtool lsp',
    { command: found.command, args: ['lsp'] },
    { documentSelector: [{ language: LANGUAGE }], outputChannel: output, errorHandler });
  client.start().catch((error) => output.appendLine(String(error && error.message)));
}

async function stopClient() {
  const stopping = client;
  client = undefined;
  if (stopping) await stopping.stop().catch(() => {});
}

function activate(context) {
  extensionPath = context.extensionPath;
  told = undefined;
  restarts = [];
  output = vscode.window.createOutputChannel('diy2lvb');
  context.subscriptions.push(
    output,
    vscode.commands.registerCommand('diy2lvb.switchLanguage', async () => {
      const editor = vscode.window.activeTextEditor;
      if (editor) await vscode.languages.setTextDocumentLanguage(editor.document, LANGUAGE);
    }),
    vscode.commands.registerCommand('diy2lvb.restartServer', async () => {
      await stopClient();
      told = undefined;
      restarts = [];
      ensureClient();
    }),
    vscode.workspace.onDidOpenTextDocument((document) => {
      if (document.languageId === LANGUAGE) ensureClient();
      else adopt(document);
    }),
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      if (!event.affectsConfiguration('diy2lvb.lvbtoolPath')) return;
      await stopClient();
      told = undefined;
      ensureClient();
    }),
  );
  vscode.workspace.textDocuments.forEach(adopt);
  ensureClient();
}

function deactivate() {
  return stopClient();
}

module.exports = { activate, deactivate };
