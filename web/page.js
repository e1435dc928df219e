// What the page shows of a file. Everything the file means comes from the
// core (diy2lvb-core.js, web/binding.cpp); this only lays it out.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const coreReady = createDiy2lvbCore();
  let downloadUrl = null;

  // The time of compiling, as the tools stamp it; ?timestamp=SECONDS fixes it
  // so a run can be compared byte for byte.
  function timeStamp() {
    const fixed = new URLSearchParams(location.search).get('timestamp');
    return fixed !== null ? Number(fixed) : Math.floor(Date.now() / 1000);
  }

  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function reset() {
    for (const id of ['failure', 'failure-where', 'checksum', 'download-box', 'summary-box', 'chart-box',
                      'findings-box', 'text-box', 'dump-box']) {
      $(id).hidden = true;
    }
    for (const id of ['summary', 'chart', 'findings', 'text', 'dump']) $(id).replaceChildren();
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = null;
  }

  function showFailure(heading, message, line, advice) {
    $('failure').querySelector('h3').textContent = heading;
    $('failure-message').textContent = message;
    $('failure-advice').textContent = advice;
    if (line !== null && line !== undefined) {
      $('failure-link').replaceWith(Object.assign(lineLink(line), {id: 'failure-link'}));
      $('failure-where').hidden = false;
    }
    $('failure').hidden = false;
  }

  function showSummary(lines) {
    for (const [label, value] of lines) {
      $('summary').append(element('dt', '', label), element('dd', '', value));
    }
    $('summary-box').hidden = false;
  }

  function showChart(svg, missing) {
    const box = $('chart');
    if (svg === null) {
      box.append(element('p', 'quiet', missing));
    } else {
      const picture = new DOMParser().parseFromString(svg, 'image/svg+xml').documentElement;
      picture.removeAttribute('width');
      picture.removeAttribute('height');
      box.append(document.importNode(picture, true));
    }
    $('chart-box').hidden = false;
  }

  function offerDownload(bytes, fileName, label, note) {
    downloadUrl = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const a = $('download');
    a.href = downloadUrl;
    a.download = fileName;
    a.textContent = `${label} ${fileName}（${bytes.length} 字节）`;
    $('download-note').textContent = note || '';
    $('download-box').hidden = false;
  }

  // The text with its line numbers, each finding under its line. A long file
  // is laid out a chunk at a time, as it scrolls into view.
  const kChunkLines = 500;
  let fillChunk = () => {};

  function lineLink(line) {
    const a = element('a', '', `第 ${line} 行`);
    a.href = `#line-${line}`;
    a.addEventListener('click', (event) => {
      event.preventDefault();
      fillChunk(Math.floor((line - 1) / kChunkLines));
      const target = $(`line-${line}`);
      if (!target) return;
      target.scrollIntoView({block: 'center'});
      target.focus();
    });
    return a;
  }

  function showText(result) {
    const byLine = new Map();
    for (const f of result.findings) {
      if (!byLine.has(f.line)) byLine.set(f.line, []);
      byLine.get(f.line).push(f.message);
    }
    const lines = result.text.split('\n');
    if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop();
    const chunks = [];
    const observer = new IntersectionObserver((entries) => {
      for (const entry of entries) if (entry.isIntersecting) fillChunk(chunks.indexOf(entry.target));
    }, {root: $('text'), rootMargin: '2000px 0px'});
    fillChunk = (index) => {
      const chunk = chunks[index];
      if (!chunk || chunk.dataset.filled) return;
      chunk.dataset.filled = 'yes';
      chunk.style.minHeight = '';
      observer.unobserve(chunk);
      const rows = document.createDocumentFragment();
      const end = Math.min(lines.length, (index + 1) * kChunkLines);
      for (let number = index * kChunkLines + 1; number <= end; ++number) {
        const row = element('div', 'line');
        row.id = `line-${number}`;
        row.setAttribute('role', 'listitem');
        row.tabIndex = -1;
        row.append(element('span', 'no', String(number)), element('span', 'code', lines[number - 1]));
        const messages = byLine.get(number);
        if (messages) {
          row.classList.add('has-finding');
          for (const m of messages) row.append(element('span', 'note', m));
        }
        if (result.failureLine === number) {
          row.classList.add('fault');
          // lint reports the compile fault too: said once, marked as the fault
          const said = [...row.querySelectorAll('.note')].find((n) => n.textContent === result.failure);
          if (said) said.classList.add('fault-note');
          else row.append(element('span', 'note fault-note', result.failure));
        }
        rows.append(row);
      }
      chunk.append(rows);
    };
    for (let first = 0; first < lines.length; first += kChunkLines) {
      const chunk = element('div', 'chunk');
      chunk.style.minHeight = `${1.6 * Math.min(kChunkLines, lines.length - first)}em`;
      chunks.push(chunk);
      $('text').append(chunk);
      observer.observe(chunk);
    }
    fillChunk(0);
    $('text-encoding').textContent = `编码：${result.encoding}，共 ${lines.length} 行`;
    $('text-box').hidden = false;

    $('findings-count').textContent = `${result.findings.length} 处发现`;
    const items = document.createDocumentFragment();
    for (const f of result.findings) {
      const item = element('li');
      item.append(f.line > 0 ? lineLink(f.line) : element('span', '', '整个文件'), '：', f.message);
      items.append(item);
    }
    $('findings').append(items);
    $('findings-box').hidden = false;
  }

  function showDescription(name, result) {
    $('result-kind').textContent = '描述文件：检查结果和编译结果';
    if (result.failure !== undefined) {
      showFailure('无法编译', result.failure, result.failureLine, '修正描述文件后再选择一次。没有生成关卡文件。');
    } else {
      offerDownload(result.level, result.levelFileName, '下载编译后的关卡', '');
      showSummary(result.summary);
      showChart(result.chart, '');
    }
    showText(result);
  }

  function showLevel(name, result) {
    $('result-kind').textContent = '编译后的关卡文件';
    if (result.failure !== undefined) {
      showFailure('无法读取', result.failure, null, '没有生成描述文件。');
      return;
    }
    const checksum = $('checksum');
    checksum.className = result.intact ? 'ok' : 'failure';
    checksum.textContent = result.intact ? '文件完好，校验和正确。' : result.damage;
    checksum.hidden = false;
    if (result.description !== undefined) {
      const notes = [];
      if (!result.intact) notes.push('文件已损坏：描述文件只含能读到的部分（如同 lvbtool decompile --ignore-checksum）。');
      if (result.descriptionIsUtf8) notes.push('文本中有 GBK 没有的字符，描述文件按 UTF-8（带 BOM）写出。');
      offerDownload(result.description, result.descriptionFileName,
                    result.intact ? '下载描述文件' : '照样下载能读到的部分', notes.join(''));
    } else {
      showFailure('无法写成描述文件', result.decompileFailure, null, '没有生成描述文件。');
    }
    showSummary(result.summary);
    showChart(result.chart, result.intact ? '波数信息不是一波接一波的僵尸，画不出波的图。'
                                          : '文件已损坏，波数信息读不完整，画不出波的图。');
    $('dump').textContent = result.dump;
    $('dump-box').hidden = false;
  }

  async function open(file) {
    $('loading').hidden = false;
    const core = await coreReady;
    const bytes = new Uint8Array(await file.arrayBuffer());
    $('loading').hidden = true;
    reset();
    $('result-title').textContent = file.name;
    // How long the core and the layout took, for the benchmark.
    const started = performance.now();
    const isLevel = core.isCompiledLevel(bytes, file.name);
    const result = isLevel ? core.openLevel(bytes, file.name) : core.openDescription(bytes, file.name, timeStamp());
    const computed = performance.now();
    (isLevel ? showLevel : showDescription)(file.name, result);
    $('result').hidden = false;
    document.body.dataset.coreMs = (computed - started).toFixed(1);
    document.body.dataset.layoutMs = (performance.now() - computed).toFixed(1);
    document.body.dataset.state = 'shown';
    $('result').focus();
  }

  $('file').addEventListener('change', () => {
    const file = $('file').files[0];
    // Cleared, so choosing the same file again (after editing it) opens it again.
    $('file').value = '';
    if (file) open(file);
  });
  const drop = $('drop');
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) drop.classList.remove('over');
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    const file = event.dataTransfer.files[0];
    if (file) open(file);
  });

  // The names list: every accepted name, searchable by name or id.
  coreReady.then((core) => {
    const kinds = core.names();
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
    document.body.dataset.core = 'ready';
  });
})();
