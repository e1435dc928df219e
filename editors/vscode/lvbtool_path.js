'use strict';
// Which lvbtool serves the editor: the one the setting names, else the one
// this extension carries (the .vsix for one platform holds it in bin/), else
// the first on PATH.
const fs = require('fs');
const path = require('path');

function isProgram(file, platform) {
  try {
    if (!fs.statSync(file).isFile()) return false;
    if (platform !== 'win32') fs.accessSync(file, fs.constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

function onPath(name, platform, env) {
  const extensions = platform === 'win32' && !path.extname(name)
    ? (env.PATHEXT || '.EXE;.CMD;.BAT;.COM').split(';').filter(Boolean) : [''];
  const separator = platform === 'win32' ? ';' : ':';
  for (const folder of (env.PATH || env.Path || '').split(separator).filter(Boolean))
    for (const extension of extensions) {
      const file = path.join(folder, name + extension);
      if (isProgram(file, platform)) return file;
    }
  return undefined;
}

// `setting` is diy2lvb.lvbtoolPath ('' or 'lvbtool': not set). The answer is
// { command } or { missing: the setting's value, or '' when it was not set }.
function findLvbtool(setting, extensionPath, platform = process.platform, env = process.env) {
  const named = (setting || '').trim();
  const program = platform === 'win32' ? 'lvbtool.exe' : 'lvbtool';
  if (named && named !== 'lvbtool') {
    // A bare name is looked for on PATH, as a shell would.
    const found = named.includes('/') || named.includes('\\') ? (isProgram(named, platform) && named)
      : onPath(named, platform, env);
    return found ? { command: found } : { missing: named };
  }
  const carried = path.join(extensionPath, 'bin', program);
  if (isProgram(carried, platform)) return { command: carried };
  const found = onPath('lvbtool', platform, env);
  return found ? { command: found } : { missing: '' };
}

module.exports = { findLvbtool };
