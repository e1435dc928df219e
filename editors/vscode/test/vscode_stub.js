'use strict';
// A stand-in for the parts of VS Code's API that the extension and
// vscode-languageclient use, installed as the `vscode` module, with a harness
// to open and edit documents, see what is shown, and call the providers the
// client registers. Documents count positions in UTF-16 code units as VS
// Code does.
const Module = require('module');

class Position {
  constructor(line, character) { this.line = line; this.character = character; }
  isEqual(o) { return this.line === o.line && this.character === o.character; }
}
class Range {
  constructor(a, b, c, d) {
    if (a instanceof Position) [this.start, this.end] = [a, b];
    else [this.start, this.end] = [new Position(a, b), new Position(c, d)];
  }
  isEqual(o) { return this.start.isEqual(o.start) && this.end.isEqual(o.end); }
}
class Disposable {
  constructor(f) { this.f = f; }
  dispose() { if (this.f) this.f(); this.f = undefined; }
  static from(...list) { return new Disposable(() => list.forEach((d) => d && d.dispose && d.dispose())); }
}
class EventEmitter {
  constructor() {
    this.listeners = new Set();
    this.event = (listener, thisArg) => {
      const bound = thisArg ? listener.bind(thisArg) : listener;
      this.listeners.add(bound);
      return new Disposable(() => this.listeners.delete(bound));
    };
  }
  fire(value) { [...this.listeners].forEach((l) => l(value)); }
  dispose() { this.listeners.clear(); }
}
class Uri {
  constructor(text) {
    this.text = text;
    const match = /^([a-z][a-z0-9+.-]*):(?:\/\/[^/]*)?(.*)$/i.exec(text);
    this.scheme = match ? match[1] : 'file';
    this.path = decodeURIComponent(match ? match[2] : text);
    this.fsPath = this.path;
  }
  toString() { return this.text; }
  toJSON() { return this.text; }
  static parse(text) { return new Uri(text); }
  static file(p) { return new Uri('file://' + encodeURI(p)); }
}
class CodeActionKind {
  constructor(value) { this.value = value; }
  append(part) { return new CodeActionKind(this.value ? `${this.value}.${part}` : part); }
  contains(other) { return this.value === '' || other.value === this.value || other.value.startsWith(this.value + '.'); }
  intersects(other) { return this.contains(other) || other.contains(this); }
}
for (const [name, value] of Object.entries({
  Empty: '', QuickFix: 'quickfix', Refactor: 'refactor', RefactorExtract: 'refactor.extract',
  RefactorInline: 'refactor.inline', RefactorRewrite: 'refactor.rewrite', Source: 'source',
  SourceOrganizeImports: 'source.organizeImports', SourceFixAll: 'source.fixAll',
})) CodeActionKind[name] = new CodeActionKind(value);

// Classes the converters construct: their arguments kept under these names.
const plain = (...names) => class {
  constructor(...args) { names.forEach((n, i) => { this[n] = args[i]; }); }
};
const enumOf = (...names) => Object.fromEntries(names.map((n, i) => [n, i]));

function lineStarts(text) {
  const starts = [0];
  for (let i = 0; i < text.length; ++i) {
    if (text[i] === '\r' && text[i + 1] === '\n') ++i;
    if (text[i] === '\n' || text[i] === '\r') starts.push(i + 1);
  }
  return starts;
}

class TextDocument {
  constructor(uri, languageId, text) {
    Object.assign(this, { uri, languageId, text, version: 1, isClosed: false, isDirty: false, eol: 1 });
    this.fileName = uri.fsPath;
    this.isUntitled = uri.scheme === 'untitled';
  }
  get lineCount() { return lineStarts(this.text).length; }
  offsetAt(p) {
    const starts = lineStarts(this.text);
    return Math.min((starts[p.line] ?? this.text.length) + p.character, this.text.length);
  }
  positionAt(offset) {
    const starts = lineStarts(this.text);
    let line = 0;
    while (line + 1 < starts.length && starts[line + 1] <= offset) ++line;
    return new Position(line, offset - starts[line]);
  }
  lineAt(n) {
    const starts = lineStarts(this.text);
    const end = n + 1 < starts.length ? starts[n + 1] : this.text.length;
    return { text: this.text.slice(starts[n], end).replace(/\r?\n$|\r$/, '') };
  }
  getText(range) {
    return range ? this.text.slice(this.offsetAt(range.start), this.offsetAt(range.end)) : this.text;
  }
  validateRange(r) { return r; }
  validatePosition(p) { return p; }
}

function createStub() {
  const events = {};
  const event = (name) => (events[name] = events[name] || new EventEmitter()).event;
  const fire = (name, value) => events[name] && events[name].fire(value);
  const harness = {
    shown: [],        // { kind, message, items }
    answer: () => undefined,  // what the person picks in a message
    providers: {},    // 'completion', 'hover', ...: what the client registered
    commands: {},
    executed: [],
    diagnostics: new Map(),
    published: new EventEmitter(),
    output: [],
    settings: {},
    files: new Map(),  // path -> bytes that workspace.fs reads
  };
  const show = (kind) => (message, ...items) => {
    items = items.filter((i) => typeof i === 'string' || (i && i.title));
    harness.shown.push({ kind, message, items });
    return Promise.resolve(harness.answer({ kind, message, items }));
  };
  const register = (name) => (selector, provider) => {
    harness.providers[name] = provider;
    return new Disposable(() => { if (harness.providers[name] === provider) delete harness.providers[name]; });
  };
  const match = (selector, document) => {
    const filters = Array.isArray(selector) ? selector : [selector];
    return filters.some((f) => (typeof f === 'string' ? f === document.languageId
      : (!f.language || f.language === document.languageId) && (!f.scheme || f.scheme === document.uri.scheme)))
      ? 10 : 0;
  };
  const vscode = {
    version: '1.90.0',
    env: { language: 'zh-cn', appName: 'stand-in', machineId: 'stand-in', openExternal: async () => true },
    Position, Range, Disposable, EventEmitter, Uri, CodeActionKind,
    Location: plain('uri', 'range'),
    Diagnostic: plain('range', 'message', 'severity'),
    DiagnosticRelatedInformation: plain('location', 'message'),
    CompletionItem: plain('label', 'kind'),
    CompletionList: plain('items', 'isIncomplete'),
    MarkdownString: class {
      constructor(value = '', supportThemeIcons) { Object.assign(this, { value, supportThemeIcons }); }
      appendText(t) { this.value += t; return this; }
      appendMarkdown(t) { this.value += t; return this; }
      appendCodeblock(t) { this.value += t; return this; }
    },
    SnippetString: plain('value'),
    Hover: plain('contents', 'range'),
    CodeAction: plain('title', 'kind'),
    WorkspaceEdit: class {
      constructor() { this.edits = []; }
      replace(uri, range, newText) { this.edits.push({ uri: uri.toString(), range, newText }); }
      insert(uri, position, newText) { this.edits.push({ uri: uri.toString(), range: new Range(position, position), newText }); }
      delete(uri, range) { this.edits.push({ uri: uri.toString(), range, newText: '' }); }
      set(uri, edits) { edits.forEach((e) => this.replace(uri, e.range, e.newText)); }
    },
    TextEdit: plain('range', 'newText'),
    DocumentSymbol: class {
      constructor(name, detail, kind, range, selectionRange) {
        Object.assign(this, { name, detail, kind, range, selectionRange, children: [] });
      }
    },
    SymbolInformation: plain('name', 'kind', 'containerName', 'location'),
    FoldingRange: plain('start', 'end', 'kind'),
    InlayHint: plain('position', 'label', 'kind'),
    InlayHintLabelPart: plain('value'),
    SelectionRange: plain('range', 'parent'),
    CodeLens: plain('range', 'command'),
    DocumentLink: plain('range', 'target'),
    CallHierarchyItem: plain('kind', 'name', 'detail', 'uri', 'range', 'selectionRange'),
    TypeHierarchyItem: plain('kind', 'name', 'detail', 'uri', 'range', 'selectionRange'),
    CancellationError: class extends Error {},
    CancellationTokenSource: class {
      constructor() {
        const emitter = new EventEmitter();
        this.token = { isCancellationRequested: false, onCancellationRequested: emitter.event };
        this.cancel = () => { this.token.isCancellationRequested = true; emitter.fire(); };
        this.dispose = () => {};
      }
    },
    RelativePattern: plain('baseUri', 'pattern'),
    DiagnosticSeverity: enumOf('Error', 'Warning', 'Information', 'Hint'),
    DiagnosticTag: { Unnecessary: 1, Deprecated: 2 },
    CompletionItemKind: enumOf('Text', 'Method', 'Function', 'Constructor', 'Field', 'Variable', 'Class',
      'Interface', 'Module', 'Property', 'Unit', 'Value', 'Enum', 'Keyword', 'Snippet', 'Color', 'File',
      'Reference', 'Folder', 'EnumMember', 'Constant', 'Struct', 'Event', 'Operator', 'TypeParameter'),
    CompletionItemTag: { Deprecated: 1 },
    CompletionTriggerKind: enumOf('Invoke', 'TriggerCharacter', 'TriggerForIncompleteCompletions'),
    CodeActionTriggerKind: { Invoke: 1, Automatic: 2 },
    SymbolKind: enumOf('File', 'Module', 'Namespace', 'Package', 'Class', 'Method', 'Property', 'Field',
      'Constructor', 'Enum', 'Interface', 'Function', 'Variable', 'Constant', 'String', 'Number', 'Boolean',
      'Array', 'Object', 'Key', 'Null', 'EnumMember', 'Struct', 'Event', 'Operator', 'TypeParameter'),
    SymbolTag: { Deprecated: 1 },
    FoldingRangeKind: { Comment: 1, Imports: 2, Region: 3 },
    InlayHintKind: { Type: 1, Parameter: 2 },
    DocumentHighlightKind: enumOf('Text', 'Read', 'Write'),
    TextDocumentSaveReason: { Manual: 1, AfterDelay: 2, FocusOut: 3 },
    SignatureHelpTriggerKind: { Invoke: 1, TriggerCharacter: 2, ContentChange: 3 },
    FileType: { Unknown: 0, File: 1, Directory: 2, SymbolicLink: 64 },
    ProgressLocation: { SourceControl: 1, Window: 10, Notification: 15 },
    ConfigurationTarget: { Global: 1, Workspace: 2, WorkspaceFolder: 3 },
    TabInputText: class {}, TabInputTextDiff: class {}, TabInputCustom: class {},
    window: {
      showErrorMessage: show('error'),
      showWarningMessage: show('warning'),
      showInformationMessage: show('information'),
      showOpenDialog: async () => undefined,
      createOutputChannel: (name) => ({
        name, append: (t) => harness.output.push(t), appendLine: (t) => harness.output.push(t),
        show: () => {}, hide: () => {}, clear: () => {}, replace: () => {}, dispose: () => {},
      }),
      activeTextEditor: undefined,
      visibleTextEditors: [],
      onDidChangeActiveTextEditor: event('activeEditor'),
      onDidChangeVisibleTextEditors: event('visibleEditors'),
      tabGroups: { all: [], onDidChangeTabs: event('tabs') },
      withProgress: async (options, task) => task({ report: () => {} }, new vscode.CancellationTokenSource().token),
      showTextDocument: async () => undefined,
    },
    commands: {
      registerCommand: (name, f) => {
        harness.commands[name] = f;
        return new Disposable(() => delete harness.commands[name]);
      },
      executeCommand: async (name, ...args) => {
        harness.executed.push([name, ...args]);
        return harness.commands[name] ? harness.commands[name](...args) : undefined;
      },
    },
    workspace: {
      textDocuments: [],
      workspaceFolders: undefined,
      notebookDocuments: [],
      getConfiguration: (section) => ({
        get: (key, fallback) => harness.settings[section ? `${section}.${key}` : key] ?? fallback,
        has: (key) => (section ? `${section}.${key}` : key) in harness.settings,
        update: async (key, value) => { harness.settings[section ? `${section}.${key}` : key] = value; },
        inspect: () => undefined,
      }),
      fs: {
        readFile: async (uri) => {
          if (!harness.files.has(uri.fsPath)) throw new Error('no file ' + uri.fsPath);
          return new Uint8Array(harness.files.get(uri.fsPath));
        },
      },
      onDidOpenTextDocument: event('open'),
      onDidCloseTextDocument: event('close'),
      onDidChangeTextDocument: event('change'),
      onWillSaveTextDocument: event('willSave'),
      onDidSaveTextDocument: event('save'),
      onDidChangeConfiguration: event('configuration'),
      onDidChangeWorkspaceFolders: event('folders'),
      onDidCreateFiles: event('createFiles'), onDidRenameFiles: event('renameFiles'),
      onDidDeleteFiles: event('deleteFiles'), onWillCreateFiles: event('willCreateFiles'),
      onWillRenameFiles: event('willRenameFiles'), onWillDeleteFiles: event('willDeleteFiles'),
      createFileSystemWatcher: () => ({
        onDidCreate: event('fsCreate'), onDidChange: event('fsChange'), onDidDelete: event('fsDelete'),
        dispose: () => {},
      }),
      applyEdit: async () => true,
    },
    languages: {
      match,
      createDiagnosticCollection: (name) => ({
        name,
        set: (uri, list) => {
          harness.diagnostics.set(uri.toString(), list || []);
          harness.published.fire({ uri: uri.toString(), list: list || [] });
        },
        delete: (uri) => harness.diagnostics.delete(uri.toString()),
        get: (uri) => harness.diagnostics.get(uri.toString()),
        has: (uri) => harness.diagnostics.has(uri.toString()),
        clear: () => harness.diagnostics.clear(),
        forEach: (f) => harness.diagnostics.forEach((list, uri) => f(Uri.parse(uri), list)),
        dispose: () => {},
      }),
      setTextDocumentLanguage: async (document, languageId) => {
        fire('close', document);
        document.languageId = languageId;
        fire('open', document);
        return document;
      },
    },
    extensions: { all: [], getExtension: () => undefined, onDidChange: event('extensions') },
  };
  for (const name of ['Completion', 'Hover', 'CodeActions', 'DocumentSymbol', 'FoldingRange', 'InlayHints',
    'SignatureHelp', 'Definition', 'References', 'DocumentHighlight', 'WorkspaceSymbol', 'CodeLens',
    'DocumentFormattingEdit', 'DocumentRangeFormattingEdit', 'OnTypeFormattingEdit', 'Rename', 'DocumentLink',
    'Color', 'Declaration', 'Implementation', 'TypeDefinition', 'SelectionRange', 'CallHierarchy',
    'TypeHierarchy', 'LinkedEditingRange', 'InlineValues', 'InlineCompletionItem', 'DocumentSemanticTokens',
    'DocumentRangeSemanticTokens', 'EvaluatableExpression']) {
    const key = name === 'Completion' || name === 'InlineCompletionItem' ? `register${name}ItemProvider`
      : `register${name}Provider`;
    vscode.languages[key] = register(name[0].toLowerCase() + name.slice(1));
  }
  vscode.languages.registerCompletionItemProvider = register('completion');

  Object.assign(harness, {
    vscode,
    // Opens a document as VS Code does: it is among the documents, then said.
    open(path, text, languageId = 'ini') {
      const document = new TextDocument(Uri.file(path), languageId, text);
      vscode.workspace.textDocuments.push(document);
      fire('open', document);
      return document;
    },
    close(document) {
      vscode.workspace.textDocuments.splice(vscode.workspace.textDocuments.indexOf(document), 1);
      document.isClosed = true;
      fire('close', document);
    },
    // Replaces `range` (line/character in UTF-16 units) by `text`.
    edit(document, range, text) {
      const start = document.offsetAt(range.start), end = document.offsetAt(range.end);
      document.text = document.text.slice(0, start) + text + document.text.slice(end);
      document.version += 1;
      fire('change', {
        document, reason: undefined,
        contentChanges: [{ range, rangeOffset: start, rangeLength: end - start, text }],
      });
    },
    changeSetting(key, value) {
      harness.settings[key] = value;
      fire('configuration', { affectsConfiguration: (section) => key === section || key.startsWith(section + '.') });
    },
    // The next diagnostics published for `uri` that `accept` takes.
    diagnosticsFor(uri, accept = () => true, timeout = 10000) {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => { listener.dispose(); reject(new Error('no diagnostics for ' + uri)); }, timeout);
        const listener = harness.published.event(({ uri: u, list }) => {
          if (u === uri.toString() && accept(list)) {
            clearTimeout(timer);
            listener.dispose();
            resolve(list);
          }
        });
      });
    },
    token: () => new vscode.CancellationTokenSource().token,
  });
  return harness;
}

// The stand-in becomes `require('vscode')` for this process.
function installStub() {
  const harness = createStub();
  const resolve = Module._resolveFilename;
  Module._resolveFilename = function (request, ...rest) {
    return request === 'vscode' ? 'vscode' : resolve.call(this, request, ...rest);
  };
  require.cache.vscode = { id: 'vscode', filename: 'vscode', loaded: true, exports: harness.vscode };
  return harness;
}

// Children the bundle starts, as they start (the bundle's child_process is this one).
function watchChildren() {
  const childProcess = require('child_process');
  const children = [];
  const spawn = childProcess.spawn;
  childProcess.spawn = function (...args) {
    const child = spawn.apply(this, args);
    children.push({ command: args[0], args: args[1], child });
    return child;
  };
  return children;
}

// Polls until `condition()` holds.
async function until(condition, what, timeout = 10000) {
  const end = Date.now() + timeout;
  while (!condition()) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 10));
  }
}

module.exports = { installStub, watchChildren, until };
