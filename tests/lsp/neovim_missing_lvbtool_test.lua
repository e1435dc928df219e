-- Headless Neovim with the setup and an lvbtool that is not there: opening
-- descriptions says so once, with how to give its place, and starts nothing.
-- One that ends at once (no `lsp` command) is said once and not started again.
local source = os.getenv('SOURCE_DIR')

local function check(ok, what)
  if not ok then error(what, 2) end
end

local function run()
  local said = {}
  vim.notify = function(message, level) said[#said + 1] = { message, level } end
  local missing = vim.fn.tempname() .. '/lvbtool'
  dofile(source .. '/editors/nvim/lvbtool.lua').setup({ cmd = { missing, 'lsp' } })
  vim.cmd('edit ' .. vim.fn.fnameescape(source .. '/examples/demo.ini'))
  check(vim.bo.filetype == 'diy2lvb', 'filetype ' .. vim.bo.filetype)
  vim.cmd('enew')
  vim.cmd('set ft=diy2lvb')
  check(#vim.lsp.get_active_clients() == 0, 'a client started')
  check(#said == 1, #said .. ' messages: ' .. vim.inspect(said))
  check(said[1][1]:find('找不到 lvbtool（' .. missing .. '）', 1, true) and said[1][1]:find('setup', 1, true),
    'the message: ' .. said[1][1])
  check(said[1][2] == vim.log.levels.WARN, 'not a warning')

  local old = vim.fn.tempname()
  vim.fn.writefile({ '#!/bin/sh', 'echo "未知的命令：$1" >&2', 'exit 2' }, old)
  vim.fn.setfperm(old, 'rwxr-xr-x')
  said = {}
  dofile(source .. '/editors/nvim/lvbtool.lua').setup({ cmd = { old, 'lsp' } })
  vim.cmd('set ft=diy2lvb')
  local ours = function()
    return vim.tbl_filter(function(m) return m[1]:find('lvbtool', 1, true) end, said)
  end
  check(vim.wait(5000, function() return #ours() > 0 end, 20), 'nothing said of a server that ends at once')
  vim.wait(300)
  check(#ours() == 1 and ours()[1][1]:find('没有启动起来（' .. old .. ' 一开始就退出了），不再重试', 1, true),
    'said ' .. vim.inspect(said))
  check(#vim.lsp.get_active_clients() == 0, 'started again')
end

local ok, failure = pcall(run)
if ok then
  io.stdout:write('neovim with a missing or a dying lvbtool: said once each, nothing started again\n')
  vim.cmd('qall!')
else
  io.stderr:write('FAIL: ' .. tostring(failure) .. '\n')
  vim.cmd('cquit 1')
end
