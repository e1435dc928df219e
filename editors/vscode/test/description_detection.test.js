'use strict';
// Which texts and bytes are descriptions: a header on any line, blanks
// around its name, after blank lines; not in a value, not another section;
// the GBK bytes of the names are those of the names.
const test = require('node:test');
const assert = require('node:assert');
const { NAMES, GBK_NAMES, textHasHeader, bytesHaveGbkHeader } = require('../description_detection');

test('the GBK bytes are the names', () => {
  assert.deepStrictEqual(GBK_NAMES.map((hex) => new TextDecoder('gbk').decode(Buffer.from(hex, 'hex'))), NAMES);
});

test('a header on any line, and nothing else, makes a description', () => {
  for (const [text, expected] of [
    ['[文件信息]\n文件版本=1\n', true],
    ['\r\n\r\n  [ 波数信息 ]\r\n', true],
    ['\t[卡片信息]  ', true],
    ['key=value\n[基础信息] 名字后面的字\n', true],
    ['[section]\nkey=value\n', false],
    ['笔记：[文件信息] 放在最前面\n', false],
    ['[文件信息说明]\n', false],
    ['', false],
  ]) assert.strictEqual(textHasHeader(text), expected, JSON.stringify(text));
});

test('the bytes of a GBK description, and no other bytes, make one', () => {
  const gbk = (hex) => Buffer.from(hex.replace(/ /g, ''), 'hex');
  for (const [bytes, expected, what] of [
    [Buffer.concat([Buffer.from('[', 'latin1'), gbk(GBK_NAMES[0]), Buffer.from(']\r\n')]), true, 'first line'],
    [Buffer.concat([Buffer.from('\n\n [ '), gbk(GBK_NAMES[2]), Buffer.from(' ]')]), true, 'after blank lines'],
    [Buffer.concat([Buffer.from('x=['), gbk(GBK_NAMES[1]), Buffer.from(']\n')]), false, 'in a value'],
    [Buffer.from('[G\xe9n\xe9ral]\nnom=caf\xe9\n', 'latin1'), false, 'Latin-1'],
    [Buffer.from('[文件信息]\n'), false, 'UTF-8 (its text shows the header)'],
  ]) assert.strictEqual(bytesHaveGbkHeader(new Uint8Array(bytes)), expected, what);
});
