-- Headless Neovim with the setup and an lvbtool that is not there: opening
-- descriptions says so once, with how to give its place, and starts nothing.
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
end

local ok, failure = pcall(run)
if ok then
  io.stdout:write('neovim without lvbtool: said once, nothing started\n')
  vim.cmd('qall!')
else
  io.stderr:write('FAIL: ' .. tostring(failure) .. '\n')
  vim.cmd('cquit 1')
end
