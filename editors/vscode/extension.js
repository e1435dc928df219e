'use strict';
// Starts `lvbtool lsp` for level descriptions and passes VS Code's questions
// and the server's answers between them; the knowledge is all in lvbtool.
const vscode = require('vscode');
const { LspConnection } = require('./lsp_connection');

const LANGUAGE = 'diy2lvb';
const HEADER = /^\s*\[\s*(文件信息|基础信息|波数信息|卡片信息)\s*\]\s*$/;
// The four headers as GBK bytes (文件信息, 基础信息, 波数信息, 卡片信息), for a
// file whose first line was decoded in another encoding.
const GBK_HEADERS = ['cec4bcfed0c5cfa2', 'bbf9b4a1d0c5cfa2', 'b2a8cafdd0c5cfa2', 'bfa8c6acd0c5cfa2'];

let connection;
let diagnostics;

async function looksLikeDescription(document) {
  if (document.lineCount > 0 && HEADER.test(document.lineAt(0).text)) return true;
  if (document.uri.scheme !== 'file' || !document.fileName.toLowerCase().endsWith('.ini')) return false;
  try {
    const bytes = await vscode.workspace.fs.readFile(document.uri);
    const end = bytes.indexOf(0x0a);
    const first = Buffer.from(bytes.subarray(0, end < 0 ? Math.min(bytes.length, 64) : end)).toString('latin1');
    const hex = Buffer.from(first.trim().replace(/^\[\s*|\s*\]$/g, ''), 'latin1').toString('hex');
    return GBK_HEADERS.includes(hex);
  } catch {
    return false;
  }
}

const toRange = (r) => new vscode.Range(r.start.line, r.start.character, r.end.line, r.end.character);
const fromPosition = (p) => ({ line: p.line, character: p.character });
const textDocument = (document) => ({ uri: document.uri.toString() });

function toDiagnostic(d) {
  const severity = [undefined, vscode.DiagnosticSeverity.Error, vscode.DiagnosticSeverity.Warning,
    vscode.DiagnosticSeverity.Information, vscode.DiagnosticSeverity.Hint][d.severity];
  const diagnostic = new vscode.Diagnostic(toRange(d.range), d.message, severity);
  diagnostic.source = d.source;
  return diagnostic;
}

function toWorkspaceEdit(edit) {
  const result = new vscode.WorkspaceEdit();
  for (const [uri, edits] of Object.entries((edit && edit.changes) || {}))
    for (const e of edits) result.replace(vscode.Uri.parse(uri), toRange(e.range), e.newText);
  return result;
}

function toCompletionItem(item) {
  const label = item.labelDetails ? { label: item.label, description: item.labelDetails.description } : item.label;
  // The protocol counts kinds from 1, VS Code from 0.
  const result = new vscode.CompletionItem(label, item.kind - 1);
  result.detail = item.detail;
  result.sortText = item.sortText;
  result.filterText = item.filterText;
  if (item.textEdit) {
    result.range = toRange(item.textEdit.range);
    result.insertText = item.textEdit.newText;
  }
  return result;
}

function toSymbol(s) {
  const symbol = new vscode.DocumentSymbol(s.name, s.detail || '', s.kind - 1, toRange(s.range), toRange(s.selectionRange));
  symbol.children = (s.children || []).map(toSymbol);
  return symbol;
}

function start(context) {
  const command = vscode.workspace.getConfiguration('diy2lvb').get('lvbtoolPath') || 'lvbtool';
  connection = new LspConnection(command, ['lsp'], (method, params) => {
    if (method === 'textDocument/publishDiagnostics')
      diagnostics.set(vscode.Uri.parse(params.uri), params.diagnostics.map(toDiagnostic));
  }, () => { connection = undefined; });
  const folders = vscode.workspace.workspaceFolders || [];
  const ready = connection.request('initialize', {
    processId: process.pid,
    clientInfo: { name: 'vscode' },
    rootUri: folders.length ? folders[0].uri.toString() : null,
    workspaceFolders: folders.map((f) => ({ uri: f.uri.toString(), name: f.name })),
    capabilities: {
      general: { positionEncodings: ['utf-16'] },
      textDocument: { documentSymbol: { hierarchicalDocumentSymbolSupport: true } },
    },
  }).then(() => connection.notify('initialized', {}));
  const open = (document) => {
    if (document.languageId !== LANGUAGE || !connection) return;
    connection.notify('textDocument/didOpen', {
      textDocument: { uri: document.uri.toString(), languageId: LANGUAGE, version: document.version, text: document.getText() },
    });
  };
  ready.then(() => vscode.workspace.textDocuments.forEach(open), (error) => {
    vscode.window.showErrorMessage(`无法启动 ${command} lsp：${error.message}`);
  });
  const selector = { language: LANGUAGE };
  const ask = async (method, document, params) => {
    if (!connection) return null;
    await ready;
    return connection.request(method, { textDocument: textDocument(document), ...params });
  };
  context.subscriptions.push(
    vscode.workspace.onDidOpenTextDocument(open),
    vscode.workspace.onDidChangeTextDocument((e) => {
      if (e.document.languageId !== LANGUAGE || !connection) return;
      connection.notify('textDocument/didChange', {
        textDocument: { uri: e.document.uri.toString(), version: e.document.version },
        contentChanges: [{ text: e.document.getText() }],
      });
    }),
    vscode.workspace.onDidCloseTextDocument((document) => {
      if (document.languageId !== LANGUAGE || !connection) return;
      connection.notify('textDocument/didClose', { textDocument: textDocument(document) });
      diagnostics.delete(document.uri);
    }),
    vscode.languages.registerCompletionItemProvider(selector, {
      async provideCompletionItems(document, position) {
        const list = await ask('textDocument/completion', document, { position: fromPosition(position) });
        return list ? new vscode.CompletionList(list.items.map(toCompletionItem), list.isIncomplete) : [];
      },
    }, '=', ',', '['),
    vscode.languages.registerHoverProvider(selector, {
      async provideHover(document, position) {
        const hover = await ask('textDocument/hover', document, { position: fromPosition(position) });
        if (!hover) return null;
        return new vscode.Hover(new vscode.MarkdownString().appendText(hover.contents.value),
          hover.range ? toRange(hover.range) : undefined);
      },
    }),
    vscode.languages.registerCodeActionsProvider(selector, {
      async provideCodeActions(document, range, context) {
        const actions = await ask('textDocument/codeAction', document, {
          range: { start: fromPosition(range.start), end: fromPosition(range.end) },
          context: { diagnostics: [] },
        });
        return (actions || []).map((a) => {
          const action = new vscode.CodeAction(a.title, vscode.CodeActionKind.QuickFix);
          action.edit = toWorkspaceEdit(a.edit);
          action.isPreferred = a.isPreferred;
          action.diagnostics = context.diagnostics.filter((d) =>
            (a.diagnostics || []).some((ad) => ad.message === d.message && toRange(ad.range).isEqual(d.range)));
          return action;
        });
      },
    }, { providedCodeActionKinds: [vscode.CodeActionKind.QuickFix] }),
    vscode.languages.registerDocumentSymbolProvider(selector, {
      async provideDocumentSymbols(document) {
        return ((await ask('textDocument/documentSymbol', document, {})) || []).map(toSymbol);
      },
    }),
  );
}

async function adopt(document) {
  if (document.languageId !== LANGUAGE && (document.languageId === 'ini' || document.languageId === 'plaintext') &&
      (await looksLikeDescription(document)))
    await vscode.languages.setTextDocumentLanguage(document, LANGUAGE);
}

function activate(context) {
  diagnostics = vscode.languages.createDiagnosticCollection(LANGUAGE);
  context.subscriptions.push(
    diagnostics,
    vscode.commands.registerCommand('diy2lvb.switchLanguage', async () => {
      const editor = vscode.window.activeTextEditor;
      if (editor) await vscode.languages.setTextDocumentLanguage(editor.document, LANGUAGE);
    }),
    vscode.workspace.onDidOpenTextDocument(adopt),
  );
  vscode.workspace.textDocuments.forEach(adopt);
  start(context);
}

function deactivate() {
  return connection ? connection.stop() : undefined;
}

module.exports = { activate, deactivate };
