'use strict';
// Whether a document is a level description: a line that is one of the four
// section headers, on any line (a description may start with blanks or
// comments). The decoded text is looked at first; when VS Code decoded a GBK
// file in another encoding, the headers are looked for in the file's bytes.
// A header as the reader takes it: blanks, '[', the name (blanks trimmed),
// ']', anything after it.

const NAMES = ['文件信息', '基础信息', '波数信息', '卡片信息'];
const HEADER_TEXT = new RegExp(`^[ \\t]*\\[[ \\t]*(?:${NAMES.join('|')})[ \\t]*\\]`, 'm');

// The names' GBK bytes, tied to the names in description_detection.test.js:
// 文件信息 cec4bcfed0c5cfa2, 基础信息 bbf9b4a1d0c5cfa2, 波数信息 b2a8cafdd0c5cfa2,
// 卡片信息 bfa8c6acd0c5cfa2.
const GBK_NAMES = ['cec4bcfed0c5cfa2', 'bbf9b4a1d0c5cfa2', 'b2a8cafdd0c5cfa2', 'bfa8c6acd0c5cfa2'];
const latin1 = (hex) => Buffer.from(hex, 'hex').toString('latin1').replace(/[\x80-\xff]/g, (c) =>
  `\\x${c.charCodeAt(0).toString(16)}`);
const HEADER_GBK = new RegExp(`(?:^|[\\r\\n])[ \\t]*\\[[ \\t]*(?:${GBK_NAMES.map(latin1).join('|')})[ \\t]*\\]`);

// Headers stand near the top; past this many bytes a file is no description
// worth reading the rest of.
const BYTES_LOOKED_AT = 1 << 20;

function textHasHeader(text) {
  return HEADER_TEXT.test(text.length > BYTES_LOOKED_AT ? text.slice(0, BYTES_LOOKED_AT) : text);
}

function bytesHaveGbkHeader(bytes) {
  const head = Buffer.from(bytes.buffer, bytes.byteOffset, Math.min(bytes.length, BYTES_LOOKED_AT));
  return HEADER_GBK.test(head.toString('latin1'));
}

module.exports = { NAMES, GBK_NAMES, textHasHeader, bytesHaveGbkHeader };
