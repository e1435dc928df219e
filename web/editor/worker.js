// The page's worker: the core (diy2lvb-core.js, joined in front of this at
// build time) with the language server of `lvbtool lsp`. It keeps the
// editor's text, so a keystroke sends only its change, and every check and
// compile runs here, never on the page's own thread.
/* global createDiy2lvbCore */
import {Store} from './store.js';

const kUri = 'file:///level.ini';
let core = null;
let server = null;
let text = '';
let version = 0;
let opened = false;
let meta = {name: '新关卡.ini', encoding: 'GBK', crlf: true, bom: false};
let timer = null;
let requestId = 0;
const store = new Store();
let keptLevel = null;
let lastOutline = '';  // what the page says of the text, kept with it
// The bytes of the description file just opened, and its text once the editor
// has it: saved untouched, the file is given back byte for byte (its line ends,
// and a file the tools read otherwise than it was written, stay as they were).
let openedBytes = null;
let original = null;

const post = (message, transfer) => self.postMessage(message, transfer || []);

// One message to the server; the replies as objects.
function lsp(message) {
  return server.handle(JSON.stringify({jsonrpc: '2.0', ...message})).map((reply) => JSON.parse(reply));
}

function request(method, params) {
  const id = ++requestId;
  const reply = lsp({id, method, params: {textDocument: {uri: kUri}, ...params}}).find((r) => r.id === id);
  if (!reply || reply.error) throw new Error(reply ? reply.error.message : `${method}: no reply`);
  return reply.result;
}

// The server learns the text; its findings go to the page at once, then the
// quick fixes and the outline of the same version.
function check() {
  clearTimeout(timer);
  timer = null;
  const started = performance.now();
  const textDocument = {uri: kUri, version};
  const replies = opened
    ? lsp({method: 'textDocument/didChange', params: {textDocument, contentChanges: [{text}]}})
    : lsp({method: 'textDocument/didOpen', params: {textDocument: {...textDocument, languageId: 'ini', text}}});
  opened = true;
  const published = replies.find((r) => r.method === 'textDocument/publishDiagnostics');
  const diagnostics = published ? published.params.diagnostics : [];
  const lines = Math.max(1, diagnostics.reduce((most, d) => Math.max(most, d.range.end.line + 1), 1));
  const actions = diagnostics.length
    ? request('textDocument/codeAction', {range: {start: {line: 0, character: 0}, end: {line: lines, character: 0}},
                                          context: {diagnostics: []}})
    : [];
  post({type: 'findings', version, diagnostics, actions: actions || [], ms: performance.now() - started});
  keepText().catch((error) => post({type: 'keepFailed', message: String(error && error.message || error)}));
  // The outline of a long level is long, and mostly as it was: sent when it changed.
  const symbols = request('textDocument/documentSymbol', {}) || [];
  const outline = JSON.stringify(symbols);
  if (outline !== lastOutline) post({type: 'outline', version, symbols});
  lastOutline = outline;
  // The compile waits for the messages already queued: a newer text makes it moot.
  const checked = version;
  setTimeout(() => {
    if (checked === version && timer === null) compile(checked);
  }, 0);
}

async function keepText() {
  if (!keptLevel) return version;
  const kept = version;
  await store.put({...keptLevel, length: text.length, updated: Date.now()}, text);
  post({type: 'kept', version: kept});
  return kept;
}

function encoded() {
  return core.encodeText(text, meta.encoding, meta.crlf, meta.bom);
}

function compile(checked) {
  const bytes = encoded();
  const result = core.compileDescription(bytes.bytes, meta.name, meta.timeStamp);
  post({type: 'compiled', version: checked, encoding: bytes.encoding, failure: result.failure,
        failureLine: result.failureLine, summary: result.summary, chart: result.chart,
        levelSize: result.level ? result.level.length : 0, levelFileName: result.levelFileName});
}

function schedule(delay) {
  clearTimeout(timer);
  timer = setTimeout(check, delay);
}

// Requests of the editor see the text it has: a check still waiting runs first.
function current() {
  if (timer !== null) check();
}

function openFile({bytes, name}) {
  const read = core.openText(bytes, name);
  if (read.kind === 'neither') return {refused: bytes.length === 0 ? 'empty' : 'neither'};
  if (read.kind === 'description') {
    openedBytes = bytes;
    return {description: read, name};
  }
  const level = core.openLevel(bytes, name);
  const out = {level: {failure: level.failure, intact: level.intact, damage: level.damage, dump: level.dump,
                       summary: level.summary, chart: level.chart, decompileFailure: level.decompileFailure,
                       descriptionIsUtf8: level.descriptionIsUtf8}};
  if (level.description !== undefined) {
    out.description = core.readText(level.description);
    out.name = level.descriptionFileName;
  }
  return out;
}

const handlers = {
  setText(m) {
    text = m.text;
    original = openedBytes ? {bytes: openedBytes, text} : null;
    openedBytes = null;
    lastOutline = '';
    keptLevel = m.level || null;
    version = m.version;
    meta = {...meta, ...m.meta};
    schedule(0);
  },
  change(m) {
    for (const [from, to, insert] of m.changes) text = text.slice(0, from) + insert + text.slice(to);
    if (m.level) keptLevel = m.level;
    version = m.version;
    schedule(m.delay);
  },
  meta(m) {
    meta = {...meta, ...m.meta};
    if (m.recompile) schedule(0);
  },
  request(m) {
    current();
    return request(m.method, m.params);
  },
  resolve(m) {
    current();
    const id = ++requestId;
    const reply = lsp({id, method: 'codeAction/resolve', params: m.action}).find((r) => r.id === id);
    return reply && !reply.error ? reply.result : null;
  },
  openFile: openFile,
  saveDescription() {
    if (original && original.text === text) return {bytes: original.bytes.slice(), encoding: meta.encoding};
    const bytes = encoded();
    return {bytes: bytes.bytes, encoding: bytes.encoding};
  },
  saveLevel(m) {
    const result = core.compileDescription(encoded().bytes, meta.name, m.timeStamp);
    return {failure: result.failure, failureLine: result.failureLine, bytes: result.level,
            fileName: result.levelFileName};
  },
  names() {
    return core.names();
  },
  timeStampFrom(m) {
    return core.timeStampFrom(m.text);
  },
  // The bytes of a file the page holds (a template, a shared level) as the editor's text.
  readText(m) {
    return core.readText(m.bytes);
  },
  // The text kept in the browser with what the page says of it.
  keep(m) {
    keptLevel = m.level;
    return keepText();
  },
};

let ready = null;
self.onmessage = async (event) => {
  const m = event.data;
  try {
    if (!ready) {
      ready = createDiy2lvbCore().then((made) => {
        core = made;
        server = new core.LanguageServer();
        lsp({id: 0, method: 'initialize', params: {
          capabilities: {textDocument: {documentSymbol: {hierarchicalDocumentSymbolSupport: true}}}}});
        lsp({method: 'initialized', params: {}});
      });
    }
    await ready;
    const result = await handlers[m.type](m);
    if (m.id !== undefined) {
      const transfer = result && result.bytes instanceof Uint8Array ? [result.bytes.buffer] : [];
      post({type: 'reply', id: m.id, result}, transfer);
    }
  } catch (error) {
    // The core ran out of memory or failed: said to the page, which keeps the text.
    post({type: 'failure', id: m.id, message: String(error && error.message || error)});
  }
};
