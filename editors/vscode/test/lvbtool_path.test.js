'use strict';
// Where lvbtool is looked for: the setting first (a path, or a name on PATH),
// else the one the extension carries, else PATH; what is missing is named.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { findLvbtool } = require('../lvbtool_path');

test('the setting, the carried program, PATH, in that order', () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'diy2lvb-path-'));
  const program = (...parts) => {
    const file = path.join(root, ...parts);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, '');
    fs.chmodSync(file, 0o755);
    return file;
  };
  const onPath = program('bin', 'lvbtool');
  const carried = program('extension', 'bin', 'lvbtool');
  const chosen = program('chosen', 'my-lvbtool');
  const windows = program('win', 'bin', 'lvbtool.exe');
  fs.writeFileSync(path.join(root, 'plain'), '');
  fs.chmodSync(path.join(root, 'plain'), 0o644);
  const env = { PATH: path.join(root, 'bin') };
  const none = { PATH: path.join(root, 'nowhere') };
  const noExtension = path.join(root, 'no-extension');
  for (const [setting, extensionPath, platformEnv, expected] of [
    [chosen, noExtension, env, { command: chosen }],
    ['my-lvbtool', noExtension, { PATH: path.join(root, 'chosen') }, { command: chosen }],
    [path.join(root, 'missing'), path.join(root, 'extension'), env, { missing: path.join(root, 'missing') }],
    [path.join(root, 'plain'), noExtension, env, { missing: path.join(root, 'plain') }],
    ['', path.join(root, 'extension'), env, { command: carried }],
    ['lvbtool', path.join(root, 'extension'), env, { command: carried }],
    ['  ', noExtension, env, { command: onPath }],
    ['', noExtension, none, { missing: '' }],
  ]) assert.deepStrictEqual(findLvbtool(setting, extensionPath, 'linux', platformEnv), expected, setting);
  assert.deepStrictEqual(findLvbtool('', path.join(root, 'win'), 'win32', none), { command: windows });
  fs.rmSync(root, { recursive: true, force: true });
});
