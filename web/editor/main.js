// The page: a description edited in CodeMirror, checked and compiled as one
// types by the core in a worker (worker.js), and kept in the browser so that
// nothing is lost. What the text means comes from the core; this lays it out.
import {basicSetup} from 'codemirror';
import {EditorView, keymap, hoverTooltip, Decoration} from '@codemirror/view';
import {EditorState, StateField, StateEffect, EditorSelection} from '@codemirror/state';
import {autocompletion, startCompletion} from '@codemirror/autocomplete';
import {lintGutter, setDiagnostics, forEachDiagnostic} from '@codemirror/lint';
import {openSearchPanel} from '@codemirror/search';
import {descriptionLanguage, descriptionHighlight} from './language.js';
import {completionSource, hoverSource, toDiagnostics} from './lsp.js';
import {Store} from './store.js';
import {packLevel, unpackLevel} from './share.js';

const $ = (id) => document.getElementById(id);
const kMaxFileBytes = 128 * 1024 * 1024;
const kNewName = '新关卡.ini';

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

// --- words shown for failures, each in its own box, the author's text untouched

function notice(kind, heading, message) {
  const box = $('notice');
  box.className = `notice ${kind}`;
  box.replaceChildren(element('strong', '', heading), element('span', '', message));
  box.hidden = false;
  document.body.dataset.notice = kind;
}

// A refused time stamp stays said: it holds for every level of this visit.
function clearNotice() {
  $('notice').hidden = true;
  delete document.body.dataset.notice;
  if (timeStampRefusal) notice('timestamp', '时间戳无效', timeStampRefusal);
}

function progress(text) {
  $('progress').hidden = text === null;
  if (text !== null) $('progress-text').textContent = text;
}

// --- the worker: one request at a time answered by id; findings and results pushed

let worker = null;
let nextId = 1;
const waiting = new Map();
const listeners = {};

function call(type, payload = {}, transfer = []) {
  if (!worker) return Promise.reject(new Error('没有编译器'));
  const id = nextId++;
  return new Promise((resolve, reject) => {
    waiting.set(id, {resolve, reject});
    worker.postMessage({type, id, ...payload}, transfer);
  });
}

function post(type, payload = {}) {
  if (worker) worker.postMessage({type, ...payload});
}

function coreFailed(message) {
  progress(null);
  notice('core', '编译器出错', `${message}。编辑器里的文本没有丢失；保存描述文件仍然可以用，或者刷新本页再试。`);
}

function startWorker() {
  const source = self.diy2lvbWorkerSource;
  worker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
  worker.onmessage = (event) => {
    const m = event.data;
    if (m.type === 'reply' || m.type === 'failure') {
      const pending = waiting.get(m.id);
      waiting.delete(m.id);
      if (m.type === 'failure') {
        if (pending) pending.reject(new Error(m.message));
        else coreFailed(m.message);
      } else if (pending) {
        pending.resolve(m.result);
      }
      return;
    }
    if (listeners[m.type]) listeners[m.type](m);
  };
  window.diy2lvbWorker = worker;  // for the page's tests, as diy2lvbEditor
  worker.onerror = (event) => {
    event.preventDefault();
    coreFailed(event.message || '后台线程停止了');
  };
}

// --- the level being edited

const level = {id: null, name: kNewName, encoding: 'GBK', crlf: true, bom: false, unsaved: false};
let version = 0;
let findings = [];
let timeStampRefusal = null;
let fixedTimeStamp = null;

// The time of compiling, as the tools stamp it; ?timestamp=SECONDS fixes it
// so a run can be compared byte for byte.
function timeStamp() {
  return fixedTimeStamp !== null ? fixedTimeStamp : Math.floor(Date.now() / 1000);
}

const setUnknownNames = StateEffect.define();
const unknownNames = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    marks = marks.map(tr.changes);
    for (const e of tr.effects) if (e.is(setUnknownNames)) marks = e.value;
    return marks;
  },
  provide: (field) => EditorView.decorations.from(field),
});
const unknownMark = Decoration.mark({class: 'cm-unknown-name'});

function ask(method, params) {
  return call('request', {method, params}).catch(() => null);
}

function extensions() {
  return [
    basicSetup,
    descriptionLanguage,
    descriptionHighlight,
    lintGutter(),
    unknownNames,
    autocompletion({override: [completionSource(ask)], activateOnTypingDelay: 30}),
    hoverTooltip(hoverSource(ask), {hoverTime: 350}),
    keymap.of([{key: 'Mod-s', preventDefault: true, run: () => (saveDescription(), true)},
               {key: 'Mod-.', preventDefault: true, run: quickFix}]),
    EditorView.updateListener.of(changed),
    EditorView.contentAttributes.of({'aria-label': '描述文件的文本', 'aria-describedby': 'file-line'}),
  ];
}

// Ctrl+. : the first quick fix of a finding under the cursor.
function quickFix(editor) {
  const at = editor.state.selection.main.head;
  let fix = null;
  forEachDiagnostic(editor.state, (d, from, to) => {
    if (!fix && from <= at && at <= to && d.actions && d.actions.length) fix = d.actions[0];
  });
  if (!fix) return false;
  fix.apply(editor);
  return true;
}

const view = new EditorView({parent: $('editor'), state: EditorState.create({doc: '', extensions: extensions()})});
// For the page's tests and benchmark: the editor as they drive it.
window.diy2lvbEditor = view;

function changed(update) {
  if (!update.docChanged) return;
  ++version;
  const changes = [];
  update.changes.iterChanges((fromA, toA, fromB, toB, inserted) => changes.push([fromA, toA, inserted.toString()]));
  changes.reverse();  // the last first, so each applies to the text as it was
  const delay = update.state.doc.length > 1e6 ? 120 : 30;
  if (!level.unsaved) markUnsaved(true);
  post('change', {changes, version, delay, level: keptLevel()});
  if (!worker) {
    clearTimeout(keepTimer);
    keepTimer = setTimeout(keepWithoutCore, 500);
  }
  document.body.dataset.version = String(version);
}

// What is kept with the text in the browser (the worker keeps it after each check).
function keptLevel() {
  if (!level.id) level.id = `level-${Date.now()}-${Math.random().toString(36).slice(2, 8)}`;
  return {id: level.id, name: level.name, encoding: level.encoding, crlf: level.crlf, bom: level.bom,
          unsaved: level.unsaved};
}

function markUnsaved(unsaved) {
  level.unsaved = unsaved;
  $('file-state').textContent = unsaved ? '有未保存到文件的修改（已暂存在本浏览器中）' : '已保存';
  document.title = `${unsaved ? '• ' : ''}${level.name} - diy2lvb 关卡编辑器`;
}

function describeFile() {
  $('file-name').textContent = level.name;
  $('file-encoding').textContent = level.encoding === 'UTF-8' && level.bom ? 'UTF-8（带 BOM）' : level.encoding;
}

// A new text in the editor: its own undo history, checked at once.
function setDocument(text, meta) {
  Object.assign(level, meta);
  level.unsaved = meta.unsaved || false;
  view.setState(EditorState.create({doc: text, extensions: extensions()}));
  ++version;
  post('setText', {text, version, meta: workerMeta(), level: keptLevel()});
  document.body.dataset.version = String(version);
  describeFile();
  markUnsaved(meta.unsaved || false);
  document.body.dataset.findingsVersion = '';
}

function workerMeta() {
  return {name: level.name, encoding: level.encoding, crlf: level.crlf, bom: level.bom, timeStamp: timeStamp()};
}

// --- findings, outline, results

// Work that can wait for a moment when no key is being handled; only the
// latest of each kind is done.
const idleWork = new Map();
function whenIdle(kind, work) {
  if (idleWork.has(kind)) cancelIdleCallback(idleWork.get(kind));
  document.body.dataset.idle = 'no';
  idleWork.set(kind, requestIdleCallback(() => {
    idleWork.delete(kind);
    work();
    if (idleWork.size === 0) document.body.dataset.idle = 'yes';  // for the tests: all laid out
  }, {timeout: 1000}));
}

function goToLine(line, column = 0) {
  const doc = view.state.doc;
  const target = doc.line(Math.max(1, Math.min(doc.lines, line)));
  view.dispatch({selection: EditorSelection.cursor(Math.min(target.to, target.from + column)),
                 effects: EditorView.scrollIntoView(target.from, {y: 'center'})});
  view.focus();
}

function lineButton(line, text) {
  const b = element('button', 'link', text);
  b.type = 'button';
  b.addEventListener('click', () => goToLine(line));
  return b;
}

listeners.findings = (m) => {
  if (m.version !== version) return;  // a newer text is on its way
  const none = findings.length === 0 && m.diagnostics.length === 0;
  findings = toDiagnostics(view.state.doc, m.diagnostics, m.actions,
                           (action) => call('resolve', {action}).catch(() => null));
  // One update of the editor for both, and none when there was nothing and is nothing.
  if (!none) {
    const marks = findings.filter((f) => f.unknownName && f.to > f.from).sort((a, b) => a.from - b.from)
                          .map((f) => unknownMark.range(f.from, f.to));
    const lint = setDiagnostics(view.state, findings);
    view.dispatch({effects: [...[lint.effects].flat(), setUnknownNames.of(Decoration.set(marks, true))]});
  }
  $('findings-count').textContent = `${findings.length} 处发现`;
  const items = document.createDocumentFragment();
  for (const f of findings.slice(0, 500)) {
    const item = element('li', f.severity);
    item.append(lineButton(f.line, `第 ${f.line} 行`), '：', f.message);
    for (const action of f.actions) {
      const fix = element('button', 'fix', action.name);
      fix.type = 'button';
      fix.addEventListener('click', () => action.apply(view));
      item.append(' ', fix);
    }
    items.append(item);
  }
  if (findings.length > 500) items.append(element('li', 'quiet', `另有 ${findings.length - 500} 处，见编辑器左侧的标记`));
  $('findings').replaceChildren(items);
  document.body.dataset.findingsVersion = String(m.version);
  // For the benchmark: the server's time, and when the findings were shown.
  document.body.dataset.findingsMs = m.ms.toFixed(1);
  document.body.dataset.findingsAt = performance.now().toFixed(1);
};

// Sections, and their waves as the chart counts them; a long level's waves
// are laid out a thousand at a time, when asked for.
const kOutlineStep = 1000;

function outlineEntry(symbol) {
  const item = element('li');
  item.append(lineButton(symbol.selectionRange.start.line + 1, symbol.name));
  if (symbol.detail) item.append(element('span', 'quiet', ` ${symbol.detail}`));
  return item;
}

function outlineChildren(into, children, from) {
  const items = document.createDocumentFragment();
  for (const child of children.slice(from, from + kOutlineStep)) items.append(outlineEntry(child));
  into.append(items);
  if (from + kOutlineStep < children.length) {
    const more = element('button', 'link', `再显示 ${Math.min(kOutlineStep, children.length - from - kOutlineStep)} 项`);
    more.type = 'button';
    more.addEventListener('click', () => {
      more.remove();
      outlineChildren(into, children, from + kOutlineStep);
    });
    into.append(element('li', '', ''));
    into.lastChild.append(more);
  }
}

// Taken whatever its version: the worker sends an outline only when it changed.
listeners.outline = (m) => whenIdle('outline', () => showOutline(m));

function showOutline(m) {
  waveLines = new Map();
  for (const section of m.symbols) {
    for (const child of section.children || []) {
      const line = child.selectionRange.start.line + 1;
      const wave = Number((/\d+/.exec(child.name) || [])[0]);
      if (wave) waveLines.set(wave, line);
    }
  }
  const list = document.createDocumentFragment();
  for (const symbol of m.symbols) {
    const item = outlineEntry(symbol);
    const children = symbol.children || [];
    if (children.length) {
      const sub = element('ul');
      if (children.length <= 200) {
        outlineChildren(sub, children, 0);
        item.append(sub);
      } else {
        const more = element('details');
        more.append(element('summary', '', `${children.length} 项`), sub);
        more.addEventListener('toggle', () => {
          if (more.open && !sub.firstChild) outlineChildren(sub, children, 0);
        });
        item.append(more);
      }
    }
    list.append(item);
  }
  $('outline').replaceChildren(list);
}

let waveLines = new Map();

let shownSummary = null;
let shownChart = null;

function showSummary(lines) {
  const said = JSON.stringify(lines);
  if (said === shownSummary) return;
  shownSummary = said;
  const list = $('summary');
  list.replaceChildren();
  for (const [label, value] of lines || []) list.append(element('dt', '', label), element('dd', '', value));
  $('summary-box').hidden = !lines;
}

// The chart's bars each name their first wave; a click takes the editor there.
function showChart(svg, missing) {
  if (svg && svg === shownChart) {  // a long level's chart is long to lay out
    $('chart-box').hidden = false;
    return;
  }
  shownChart = svg || null;
  const box = $('chart');
  box.replaceChildren();
  if (svg === null || svg === undefined) {
    if (missing) box.append(element('p', 'quiet', missing));
    $('chart-box').hidden = !missing;
    return;
  }
  const picture = new DOMParser().parseFromString(svg, 'image/svg+xml').documentElement;
  picture.removeAttribute('width');
  picture.removeAttribute('height');
  const shown = document.importNode(picture, true);
  for (const bar of shown.querySelectorAll('g > title')) {
    const wave = Number((/\d+/.exec(bar.textContent) || [])[0]);
    const group = bar.parentNode;
    if (!wave || !group.querySelector('rect')) continue;
    group.classList.add('wave');
    group.dataset.wave = String(wave);
    group.setAttribute('tabindex', '0');
    group.setAttribute('role', 'button');
    group.setAttribute('aria-label', bar.textContent);
  }
  box.append(shown);
  $('chart-box').hidden = false;
}

function chartJump(event) {
  const bar = event.target.closest && event.target.closest('g.wave');
  if (bar && waveLines.has(Number(bar.dataset.wave))) goToLine(waveLines.get(Number(bar.dataset.wave)));
}
$('chart').addEventListener('click', chartJump);
$('chart').addEventListener('keydown', (event) => {
  if (event.key !== 'Enter' && event.key !== ' ') return;
  event.preventDefault();
  chartJump(event);
});

listeners.compiled = (m) => {
  if (m.version !== version) return;
  if (document.body.dataset.state === 'opening') progress(null);
  const box = $('compile-result');
  box.replaceChildren();
  if (m.failure !== undefined) {
    box.className = 'failure';
    box.append(element('strong', '', '无法编译：'), m.failure);
    if (m.failureLine !== null && m.failureLine !== undefined) box.append(' ', lineButton(m.failureLine, `第 ${m.failureLine} 行`));
    showSummary(null);
    // Hidden, not thrown away: when the fault is mended the same chart shows again at once.
    whenIdle('chart', () => ($('chart-box').hidden = true));
    announce(`无法编译：${m.failure}`);
  } else {
    box.className = 'ok';
    box.append(element('strong', '', '可以编译'),
               `：关卡文件 ${m.levelFileName}，${m.levelSize} 字节` +
               (m.encoding !== level.encoding ? `；描述文件将按 ${m.encoding} 保存` : ''));
    showSummary(m.summary);
    // Laid out when the page is idle: a long level's chart is a task of its own, never in a key's way.
    whenIdle('chart', () => showChart(m.chart, ''));
    announce(`可以编译。${(m.summary || []).slice(0, 4).map(([l, v]) => `${l}：${v}`).join('；')}；` +
             `${findings.length} 处发现`, `ok ${findings.length}`);
  }
  document.body.dataset.compiledVersion = String(m.version);
  if (document.body.dataset.state === 'opening') document.body.dataset.state = 'shown';
};

// The live region says the outcome when it changes, not at every pause in typing.
let announced = '';
function announce(words, outcome = words) {
  if (outcome === announced) return;
  announced = outcome;
  $('announce').textContent = words;
}

function showLevelFile(result) {
  const checksum = $('checksum');
  if (!result) {
    $('dump-box').hidden = true;
    return;
  }
  checksum.className = result.intact ? 'ok' : 'failure';
  checksum.textContent = result.failure !== undefined ? result.failure
                       : result.intact ? '文件完好，校验和正确。' : result.damage;
  $('dump').textContent = result.dump || '';
  $('dump').hidden = !result.dump;
  $('dump-box').hidden = false;
}

// --- saving: the description in its encoding, the compiled level

function download(bytes, fileName) {
  const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
  const a = element('a');
  a.href = url;
  a.download = fileName;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Without the core the text can still be saved: as UTF-8 with a byte-order
// mark, which the tools and the game read, and which the browser can write.
function saveWithoutCore() {
  const text = view.state.doc.toString().replace(/\n/g, level.crlf ? '\r\n' : '\n');
  download(new Uint8Array([0xEF, 0xBB, 0xBF, ...new TextEncoder().encode(text)]), level.name);
  markUnsaved(false);
  keepNow();
}

async function saveDescription() {
  if (!worker) return saveWithoutCore();
  try {
    const saved = await call('saveDescription');
    if (saved.encoding !== level.encoding) {
      notice('encoding', '编码已改为 UTF-8',
             `文本里有 ${level.encoding} 无法表示的字符，描述文件按 UTF-8（带 BOM）保存；游戏和本工具都能读它。`);
      Object.assign(level, {encoding: saved.encoding, bom: true});
      post('meta', {meta: workerMeta()});
      describeFile();
    }
    download(saved.bytes, level.name);
    markUnsaved(false);
    keepNow();
  } catch (error) {
    coreFailed(error.message);
  }
}

async function saveLevel() {
  if (timeStampRefusal) return notice('timestamp', '时间戳无效', timeStampRefusal);
  try {
    const saved = await call('saveLevel', {timeStamp: timeStamp()});
    if (saved.failure !== undefined) {
      const where = saved.failureLine ? `（第 ${saved.failureLine} 行）` : '';
      return notice('compile', '无法编译', `${saved.failure}${where}。没有生成关卡文件。`);
    }
    download(saved.bytes, saved.fileName);
  } catch (error) {
    coreFailed(error.message);
  }
}

// --- nothing lost: the text kept in the browser as one types, recent levels

const store = new Store();

async function keepNow() {
  if (version === 0) return;  // nothing in the editor yet
  if (!worker) return keepWithoutCore();
  try {
    await call('keep', {level: keptLevel()});
    localStorage.setItem('diy2lvb-current', level.id);
  } catch (error) {
    keepFailed({message: error.message});
  }
}

// Without the worker the page keeps the text itself, a moment after the last key.
let keepTimer = null;
async function keepWithoutCore() {
  clearTimeout(keepTimer);
  try {
    await store.put({...keptLevel(), length: view.state.doc.length, updated: Date.now()}, view.state.doc.toString());
    localStorage.setItem('diy2lvb-current', level.id);
    document.body.dataset.kept = String(version);
  } catch (error) {
    keepFailed({message: error.message});
  }
}

function keepFailed(m) {
  notice('storage', '无法暂存', `浏览器没有让本页保存文本（${m.message}）；请记得保存描述文件。`);
}
listeners.keepFailed = keepFailed;

let recentTimer = null;
listeners.kept = (m) => {
  localStorage.setItem('diy2lvb-current', level.id);
  document.body.dataset.kept = String(m.version);
  clearTimeout(recentTimer);
  recentTimer = setTimeout(showRecent, 500);
};

async function showRecent() {
  let records = [];
  try {
    records = await store.list();
  } catch (error) {
    records = [];
  }
  const list = $('recent');
  list.replaceChildren();
  for (const r of records) {
    const item = element('li', r.id === level.id ? 'current' : '');
    const open = element('button', 'link', r.name);
    open.type = 'button';
    open.addEventListener('click', async () => {
      await keepNow();
      const full = await store.get(r.id);
      if (full) openRecord(full);
    });
    const when = new Date(r.updated).toLocaleString('zh-CN');
    const discard = element('button', 'discard', '丢弃');
    discard.type = 'button';
    discard.setAttribute('aria-label', `丢弃 ${r.name}`);
    discard.addEventListener('click', async () => {
      if (r.unsaved && !confirm(`“${r.name}”有未保存到文件的修改，丢弃后无法找回。确定丢弃吗？`)) return;
      await store.remove(r.id);
      if (r.id === level.id) level.id = null;
      showRecent();
    });
    item.append(open, element('span', 'quiet', ` ${r.encoding}，${when}${r.unsaved ? '，未保存' : ''} `), discard);
    list.append(item);
  }
  $('recent-empty').hidden = records.length > 0;
}

function openRecord(r) {
  clearNotice();
  showLevelFile(null);
  setDocument(r.text, {id: r.id, name: r.name, encoding: r.encoding, crlf: r.crlf, bom: r.bom, unsaved: r.unsaved});
  showRecent();
}

window.addEventListener('beforeunload', (event) => {
  if (!level.unsaved) return;
  event.preventDefault();
  event.returnValue = '';
});

// --- opening: templates, files, shared links

function bytesOf(base64) {
  return Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
}

async function newLevel(template) {
  await keepNow();
  const read = await call('readText', {bytes: bytesOf(template.bytes)});
  clearNotice();
  showLevelFile(null);
  // A new level is written in GBK, whatever its template was stored in.
  setDocument(read.text, {id: null, name: template.fileName, encoding: 'GBK', crlf: true, bom: false, unsaved: true});
  await keepNow();
  view.focus();
}

const kRefusals = {
  empty: '这个文件是空的，里面没有描述。',
  neither: '这个文件不是描述文件：里面没有任何节（如 [文件信息]），可能是图片、压缩包或其他二进制文件。',
};

async function openFile(file) {
  if (!worker) return;
  document.body.dataset.state = 'opening';
  if (file.size > kMaxFileBytes) {
    document.body.dataset.state = 'refused';
    return notice('too-large', `无法打开 ${file.name}`,
                  `文件太大（${(file.size / 1048576).toFixed(0)} MB），本页最多打开 ${kMaxFileBytes / 1048576} MB。` +
                  '请用命令行的 lvbtool 处理它。编辑器里的文本没有改动。');
  }
  progress(`正在读取 ${file.name}（${(file.size / 1024).toFixed(0)} KB）…`);
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    progress(null);
    document.body.dataset.state = 'refused';
    return notice('unreadable', `无法读取 ${file.name}`, `浏览器读不了这个文件（${error.message}）。编辑器里的文本没有改动。`);
  }
  progress(`正在分析 ${file.name}…`);
  await keepNow();
  let opened;
  try {
    opened = await call('openFile', {bytes, name: file.name}, [bytes.buffer]);
  } catch (error) {
    progress(null);
    document.body.dataset.state = 'refused';
    return coreFailed(error.message);
  }
  progress(null);
  if (opened.refused) {
    document.body.dataset.state = 'refused';
    return notice('not-description', `无法打开 ${file.name}`, `${kRefusals[opened.refused]}编辑器里的文本没有改动。`);
  }
  clearNotice();
  if (opened.level) {
    showLevelFile(opened.level);
    if (!opened.description) {
      document.body.dataset.state = 'refused';
      return notice('level', `${file.name} 无法写成描述文件`,
                    `${opened.level.failure || opened.level.decompileFailure}。编辑器里的文本没有改动。`);
    }
    if (!opened.level.intact) {
      notice('damaged', '关卡文件已损坏', '编辑器里的描述文件只含能读到的部分（如同 lvbtool decompile --ignore-checksum）。');
    } else if (opened.level.descriptionIsUtf8) {
      notice('encoding', '按 UTF-8 写出', '关卡的文本中有 GBK 没有的字符，描述文件按 UTF-8（带 BOM）写出。');
    }
  } else {
    showLevelFile(null);
  }
  const d = opened.description;
  progress(`正在载入编辑器…`);
  await new Promise((resolve) => setTimeout(resolve, 0));
  // Opened again: the same entry of the recent list, unless that one holds unsaved work.
  const records = await store.list().catch(() => []);
  const same = records.find((r) => r.name === opened.name && !r.unsaved);
  setDocument(d.text, {id: same ? same.id : null, name: opened.name, encoding: d.encoding, crlf: d.crlf, bom: d.bom,
                       unsaved: Boolean(opened.level)});
  progress(`正在检查和编译 ${opened.name}…`);
  await keepNow();
}

$('file').addEventListener('change', () => {
  const file = $('file').files[0];
  $('file').value = '';  // so choosing the same file again opens it again
  if (file) openFile(file);
});
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) document.body.classList.remove('dragging');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  const file = event.dataTransfer.files[0];
  if (file) openFile(file);
});

// A link holds the whole description, compressed, after '#': the address's
// fragment never leaves the browser.
async function share() {
  const packed = await packLevel({name: level.name, encoding: level.encoding, text: view.state.doc.toString()});
  const link = `${location.href.split('#')[0]}#level=${packed}`;
  $('share-link').value = link;
  $('share-box').hidden = false;
  $('share-link').select();
  try {
    await navigator.clipboard.writeText(link);
    $('share-note').textContent = '链接已复制。它含有整个描述文件，打开它的人在自己的浏览器里看到这个关卡。';
  } catch (error) {
    $('share-note').textContent = '请复制上面的链接。它含有整个描述文件，打开它的人在自己的浏览器里看到这个关卡。';
  }
}

// A shared link: this page's own address, or one pasted from another machine.
async function openShared(link = location.hash) {
  const at = link.indexOf('#level=');
  if (at < 0) return null;
  await keepNow();
  try {
    const shared = await unpackLevel(link.slice(at + '#level='.length).trim());
    clearNotice();
    showLevelFile(null);
    setDocument(shared.text, {id: null, name: shared.name || kNewName, encoding: shared.encoding || 'GBK', crlf: true,
                              bom: shared.encoding === 'UTF-8', unsaved: true});
    history.replaceState(null, '', location.href.split('#')[0]);
    await keepNow();
  } catch (error) {
    notice('shared', '无法打开分享的关卡', '链接不完整或已损坏。');
    return false;
  }
  return true;
}

// --- the names list, as before: every accepted name, searchable

function showNames(kinds) {
  const rows = [];
  for (const kind of kinds) {
    const table = element('table');
    table.append(element('caption', '', kind.kind));
    const head = element('tr');
    head.append(element('th', '', '编号'), element('th', '', '名称'), element('th', '', '也可以写作'));
    table.createTHead().append(head);
    const body = table.createTBody();
    for (const entry of kind.rows) {
      const tr = element('tr');
      tr.append(element('td', 'id', String(entry.id)), element('td', '', entry.names[0]),
                element('td', '', entry.names.slice(1).join('、')));
      body.append(tr);
      rows.push({tr, table, text: `${entry.id} ${entry.names.join(' ')}`.toLowerCase()});
    }
    $('names').append(table);
  }
  const filter = () => {
    const wanted = $('names-filter').value.trim().toLowerCase();
    let shown = 0;
    const tablesShown = new Set();
    for (const row of rows) {
      row.tr.hidden = wanted !== '' && !row.text.includes(wanted);
      if (!row.tr.hidden) {
        ++shown;
        tablesShown.add(row.table);
      }
    }
    for (const table of $('names').children) table.hidden = !tablesShown.has(table);
    $('names-count').textContent = wanted === '' ? `共 ${rows.length} 项` : `找到 ${shown} 项`;
  };
  $('names-filter').addEventListener('input', filter);
  filter();
}

// --- start

async function start() {
  const templates = self.diy2lvbTemplates || [];
  for (const [i, t] of templates.entries()) $('template').append(Object.assign(element('option', '', t.title), {value: i}));
  $('new-level').addEventListener('click', () => newLevel(templates[Number($('template').value)]));
  $('save-description').addEventListener('click', saveDescription);
  $('save-level').addEventListener('click', saveLevel);
  $('share').addEventListener('click', share);
  $('open-shared-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    if ((await openShared($('open-shared').value)) === null) {
      notice('shared', '无法打开分享的链接', '这不是关卡编辑器的分享链接：链接里要有“#level=”。');
    } else {
      $('open-shared').value = '';
      view.focus();
    }
  });
  $('find').addEventListener('click', () => {
    view.focus();
    openSearchPanel(view);
  });
  $('complete').addEventListener('click', () => {
    view.focus();
    startCompletion(view);
  });

  if (typeof WebAssembly !== 'object' || typeof Worker !== 'function') {
    notice('no-wasm', '这个浏览器不能运行编译器',
           '本页的检查和编译需要 WebAssembly 和 Web Worker，这个浏览器没有（或已被关闭）。' +
           '仍可在编辑器里写描述文件，它会暂存在本浏览器中，保存时按 UTF-8（带 BOM）写出；' +
           '请换用新版的 Chrome、Edge 或 Firefox，或者用命令行的 lvbtool。');
    $('compile-result').textContent = '没有编译器：本页无法检查和编译。';
    for (const id of ['save-level', 'new-level', 'file', 'share']) $(id).disabled = true;
    document.body.dataset.core = 'missing';
    if (!(await restore())) {
      // The first template is kept in the tree as UTF-8: the browser reads it without the core.
      const text = new TextDecoder().decode(bytesOf(templates[0].bytes)).replace(/\r\n/g, '\n');
      setDocument(text, {id: null, name: templates[0].fileName, encoding: 'UTF-8', crlf: true, bom: true,
                         unsaved: true});
    }
    showRecent();
    return;
  }
  startWorker();
  const fixed = new URLSearchParams(location.search).get('timestamp');
  if (fixed !== null) {
    const seconds = await call('timeStampFrom', {text: fixed});
    if (seconds === null) {
      timeStampRefusal = `地址里的 ?timestamp=${fixed} 不是 0 到 4294967295 之间的秒数（只能写数字），没有生成关卡文件。`;
      notice('timestamp', '时间戳无效', timeStampRefusal);
    } else {
      fixedTimeStamp = seconds;
    }
  }
  showNames(await call('names'));
  if (!(await openShared()) && !(await restore())) await newLevel(templates[0]);
  showRecent();
  document.body.dataset.core = 'ready';
}

async function restore() {
  try {
    const id = localStorage.getItem('diy2lvb-current');
    const record = id && await store.get(id);
    if (!record) return false;
    openRecord(record);
    return true;
  } catch (error) {
    return false;
  }
}

start().catch((error) => coreFailed(error.message));
