// Colouring of a description's lines: sections, keys, values and <br/>.
// Only the shape of a line is read here; what a key or name means, and
// which names are unknown, comes from the language server's findings.
import {StreamLanguage, HighlightStyle, syntaxHighlighting} from '@codemirror/language';
import {tags} from '@lezer/highlight';

const descriptionMode = {
  name: 'lvb-description',
  startState: () => ({part: 'start'}),
  token(stream, state) {
    if (stream.sol()) state.part = 'start';
    if (state.part === 'start') {
      stream.eatSpace();
      if (stream.peek() === '[') {
        stream.skipToEnd();
        state.part = 'rest';
        return 'heading';
      }
      if (stream.eol()) return null;
      // A key runs to the first '='; a line with none is left uncoloured.
      const line = stream.string;
      const equals = line.indexOf('=', stream.pos);
      state.part = equals < 0 ? 'rest' : 'equals';
      if (equals < 0) {
        stream.skipToEnd();
        return null;
      }
      if (equals > stream.pos) {
        stream.pos = equals;
        return 'propertyName';
      }
    }
    if (state.part === 'equals') {
      stream.next();
      state.part = 'value';
      return 'operator';
    }
    if (state.part === 'value') {
      if (stream.match(/^<br\s*\/?>/i)) return 'escape';
      if (stream.eatWhile((c) => c !== '<')) return 'string';
      stream.next();
      return 'string';
    }
    stream.skipToEnd();
    return null;
  },
};

export const descriptionLanguage = StreamLanguage.define(descriptionMode);

export const descriptionHighlight = syntaxHighlighting(HighlightStyle.define([
  {tag: tags.heading, color: '#7a2e8e', fontWeight: 'bold'},
  {tag: tags.propertyName, color: '#1f5fa8'},
  {tag: tags.operator, color: '#6a6a6a'},
  {tag: tags.string, color: '#1e6b34'},
  {tag: tags.escape, color: '#b35c00', fontWeight: 'bold'},
]));
