'use strict';
// What the extension says, in Chinese unless VS Code's display language is
// English.
const WORDS = {
  missingNamed: {
    zh: (named) => `找不到 lvbtool：设置 diy2lvb.lvbtoolPath 写的是“${named}”，那里没有这个程序。` +
      '请在设置里改成 lvbtool 的完整路径（Windows 上是 diy2lvb 压缩包里的 lvbtool.exe）。',
    en: (named) => `lvbtool not found: the setting diy2lvb.lvbtoolPath names "${named}", and there is no ` +
      'such program. Set it to the full path of lvbtool (on Windows, lvbtool.exe from the diy2lvb zip).',
  },
  missing: {
    zh: () => '找不到 lvbtool：PATH 上没有，这个扩展也没有带。装上 diy2lvb，或者在设置 ' +
      'diy2lvb.lvbtoolPath 里写 lvbtool 的完整路径（Windows 上是 diy2lvb 压缩包里的 lvbtool.exe）。',
    en: () => 'lvbtool not found: it is not on PATH and this extension does not carry it. Install diy2lvb, ' +
      'or set diy2lvb.lvbtoolPath to the full path of lvbtool (on Windows, lvbtool.exe from the diy2lvb zip).',
  },
  choose: { zh: () => '选择 lvbtool…', en: () => 'Choose lvbtool…' },
  openSettings: { zh: () => '打开设置', en: () => 'Open Settings' },
  restarted: {
    zh: () => 'lvbtool lsp 意外退出了，已经重新启动。',
    en: () => 'lvbtool lsp ended unexpectedly and was started again.',
  },
  givenUp: {
    zh: (count) => `lvbtool lsp 三分钟内意外退出了 ${count} 次，不再重新启动。输出面板“diy2lvb”里有它说的话；` +
      '修好以后运行命令“重新启动 lvbtool lsp（diy2lvb）”。',
    en: (count) => `lvbtool lsp ended unexpectedly ${count} times in three minutes and will not be started ` +
      'again. The "diy2lvb" output shows what it said; once mended, run "重新启动 lvbtool lsp（diy2lvb）".',
  },
  failedToStart: {
    zh: (command) => `lvbtool lsp 没有启动起来（${command} 一开始就退出了），不再重试。这个 lvbtool 可能太旧，` +
      '没有 lsp 命令；输出面板“diy2lvb”里有它说的话。换好以后运行命令“重新启动 lvbtool lsp（diy2lvb）”，' +
      '或者改设置 diy2lvb.lvbtoolPath。',
    en: (command) => `lvbtool lsp did not start (${command} ended at once) and is not tried again. That lvbtool ` +
      'may be too old to have the lsp command; the "diy2lvb" output shows what it said. Then run ' +
      '"重新启动 lvbtool lsp（diy2lvb）" or change diy2lvb.lvbtoolPath.',
  },
  showOutput: { zh: () => '查看输出', en: () => 'Show Output' },
};

function say(language, what, ...args) {
  const words = WORDS[what];
  return (/^en\b/i.test(language || '') ? words.en : words.zh)(...args);
}

module.exports = { say };
