'use strict';
// Brings `lvbtool lsp` to level descriptions through vscode-languageclient.
// The server is started when the first description is open, never for other
// files, and started again when it dies; the knowledge is all in lvbtool.
const { spawn } = require('child_process');
const { Writable } = require('stream');
const vscode = require('vscode');
const { LanguageClient, CloseAction, ErrorAction, State } = require('vscode-languageclient/node');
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
let answered;  // whether the server last started answered `initialize`
let serverCommand;
let serverProcess;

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
    const show = words('showOutput');
    const tell = (message) => vscode.window.showWarningMessage(message, show)
      .then((answer) => { if (answer === show) output.show(true); });
    // One that ends before it answers (too old to have `lsp`, say) would only
    // end again.
    if (!answered) {
      tell(words('failedToStart', serverCommand));
      return { action: CloseAction.DoNotRestart, handled: true };
    }
    const now = Date.now();
    restarts = restarts.filter((t) => now - t < RESTART_WINDOW_MS).concat(now);
    const again = restarts.length <= RESTARTS;
    const message = again ? words('restarted') : words('givenUp', restarts.length);
    if (!again) restarts = [];
    tell(message);
    return { action: again ? CloseAction.Restart : CloseAction.DoNotRestart, handled: true };
  },
};

// The library's own notifications are English, one for each failed start of
// a server that dies at once; what a person must know (started again, given
// up) the error handler says, and the details stay in the output. A start
// that fails as the server dies leaves the library's own promise of it
// rejected without a handler, and so does its stop() of such a start.
class Client extends LanguageClient {
  error(message, data) { super.error(message, data, false); }
  start() {
    const started = super.start();
    if (this._onStart) this._onStart.catch(() => {});
    return started;
  }
  stop(timeout) { return super.stop(timeout).catch((error) => output.appendLine(String(error && error.message))); }
}

// lvbtool lsp as a child of ours. Writes to one that has died are dropped:
// the connection learns of the death from its output ending, and the
// library would leave the failed writes' promises unhandled.
function startServer(command) {
  answered = false;
  const child = spawn(command, ['lsp'], { stdio: 'pipe' });
  serverProcess = child;
  child.on('error', (error) => output.appendLine(`${command}: ${error.message}`));
  child.on('exit', (code, signal) => output.appendLine(`lvbtool lsp: ${signal || code}`));
  child.stderr.on('data', (data) => output.append(data.toString()));
  child.stdin.on('error', () => {});
  const writer = new Writable({
    write(chunk, encoding, done) {
      if (!child.stdin.writable) return done();
      child.stdin.write(chunk, () => done());
    },
    final(done) {
      child.stdin.end();
      done();
    },
  });
  return { reader: child.stdout, writer };
}

// Starts the server when a description is open and none runs.
function ensureClient() {
  if (client || !descriptionOpen()) return;
  const found = findLvbtool(vscode.workspace.getConfiguration('diy2lvb').get('lvbtoolPath'), extensionPath);
  if (found.missing !== undefined) {
    tellMissing(found.missing);
    return;
  }
  serverCommand = found.command;
  client = new Client(LANGUAGE, 'lvbtool lsp', async () => startServer(found.command), {
    documentSelector: [{ language: LANGUAGE }], outputChannel: output, errorHandler,
    initializationFailedHandler: () => false,
  });
  client.onDidChangeState(({ newState }) => { if (newState === State.Running) answered = true; });
  client.start().catch((error) => output.appendLine(String(error && error.message)));
}

// A server that has not ended a second after its stop is ended.
async function stopClient() {
  const stopping = client, child = serverProcess;
  client = undefined;
  if (stopping) await stopping.stop();
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  await new Promise((resolve) => {
    const timer = setTimeout(() => { child.kill(); resolve(); }, 1000);
    child.once('exit', () => { clearTimeout(timer); resolve(); });
  });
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
