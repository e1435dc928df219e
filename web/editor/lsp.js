// The editor's side of the language server in the worker: completion,
// hover, findings with their quick fixes, in CodeMirror's terms. Positions
// are the protocol's UTF-16 line and character, as CodeMirror counts.
export function offset(doc, position) {
  const line = doc.line(Math.min(doc.lines, position.line + 1));
  return Math.min(line.to, line.from + position.character);
}

export function position(doc, at) {
  const line = doc.lineAt(at);
  return {line: line.number - 1, character: at - line.from};
}

// The server's findings as CodeMirror's, each with the quick fixes made for it.
// `resolve` asks the server for the edits of an action sent without them.
export function toDiagnostics(doc, diagnostics, actions, resolve) {
  const key = (d) => `${d.range.start.line}:${d.range.start.character}:${d.range.end.line}:${d.range.end.character}:` +
                     d.message;
  const fixesOf = new Map();
  for (const a of actions) {
    for (const d of a.diagnostics || []) {
      if (!fixesOf.has(key(d))) fixesOf.set(key(d), []);
      fixesOf.get(key(d)).push(a);
    }
  }
  return diagnostics.map((d) => {
    const fixes = fixesOf.get(key(d)) || [];
    const from = offset(doc, d.range.start);
    return {
      from,
      to: Math.max(from, offset(doc, d.range.end)),
      severity: d.severity === 1 ? 'error' : 'warning',
      message: d.message,
      line: d.range.start.line + 1,
      unknownName: Boolean(d.data && d.data.nearestName),
      actions: fixes.map((fix) => ({
        name: fix.title,
        async apply(view) {
          const full = fix.edit ? fix : await resolve(fix);
          if (!full || !full.edit || !full.edit.changes) return;
          const changes = [];
          for (const edits of Object.values(full.edit.changes)) {
            for (const e of edits) {
              changes.push({from: offset(view.state.doc, e.range.start), to: offset(view.state.doc, e.range.end),
                            insert: e.newText});
            }
          }
          view.dispatch({changes});
          view.focus();
        },
      })),
    };
  });
}

const kKinds = {5: 'property', 9: 'namespace', 12: 'constant', 13: 'enum', 14: 'keyword', 20: 'enum', 21: 'constant'};

// Completion from the server: it knows the keys of a section, the names a
// key takes and the cards of a list; CodeMirror filters what the author types.
export function completionSource(ask) {
  return async (context) => {
    const before = context.state.doc.sliceString(Math.max(0, context.pos - 1), context.pos);
    if (!context.explicit && !/[=,[\p{L}\p{N}]/u.test(before)) return null;
    const list = await ask('textDocument/completion', {position: position(context.state.doc, context.pos)});
    if (context.aborted || !list) return null;
    const items = Array.isArray(list) ? list : list.items;
    if (!items.length) return null;
    const range = items[0].textEdit ? items[0].textEdit.range : null;
    const from = range ? offset(context.state.doc, range.start) : context.pos;
    return {
      from,
      options: items.map((item) => ({
        label: item.label,
        detail: item.labelDetails && item.labelDetails.description,
        info: item.detail,
        type: kKinds[item.kind] || 'text',
        apply: item.textEdit ? item.textEdit.newText : (item.insertText || item.label),
        sortText: item.sortText,
      })),
    };
  };
}

export function hoverSource(ask) {
  return async (view, pos) => {
    const hover = await ask('textDocument/hover', {position: position(view.state.doc, pos)});
    if (!hover || !hover.contents) return null;
    const value = typeof hover.contents === 'string' ? hover.contents : hover.contents.value;
    if (!value) return null;
    const from = hover.range ? offset(view.state.doc, hover.range.start) : pos;
    const to = hover.range ? offset(view.state.doc, hover.range.end) : pos;
    return {
      pos: from,
      end: to,
      above: true,
      create() {
        const dom = document.createElement('div');
        dom.className = 'hover';
        dom.textContent = value;
        return {dom};
      },
    };
  };
}
