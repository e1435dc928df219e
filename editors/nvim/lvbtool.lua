-- Neovim (0.7 and later): `lvbtool lsp` for level descriptions. An .ini file
-- is one when a line of it is one of the four section headers; `:set
-- ft=diy2lvb` makes any buffer one. A file is read as GBK (cp936) only when
-- its bytes hold such a header in GBK; every other file is read as Neovim
-- reads it. Descriptions keep the colouring of .ini files (dosini).
--
--   require('lvbtool').setup()                        -- lvbtool on PATH
--   require('lvbtool').setup({ cmd = { '/path/to/lvbtool', 'lsp' } })
local M = {}

local names = { '文件信息', '基础信息', '波数信息', '卡片信息' }
-- The same names in GBK bytes (tied to the names by the Neovim client test).
M.gbk_names = {
  '\206\196\188\254\208\197\207\162', -- 文件信息
  '\187\249\180\161\208\197\207\162', -- 基础信息
  '\178\168\202\253\208\197\207\162', -- 波数信息
  '\191\168\198\172\208\197\207\162', -- 卡片信息
}
-- Headers stand near the top; past this the rest of a file is not looked at.
local bytes_looked_at = 1024 * 1024

-- A header as the reader takes it: blanks, '[', the name with blanks around
-- it, ']', anything after.
local function has_header(text, list)
  for line in (text .. '\n'):gmatch('([^\r\n]*)[\r\n]') do
    local name = line:match('^[ \t]*%[[ \t]*(.-)[ \t]*%]')
    if name then
      for _, wanted in ipairs(list) do
        if name == wanted then return true end
      end
    end
  end
  return false
end

-- Through libuv, which takes UTF-8 names on Windows too (level files often
-- have Chinese names).
local function file_has_gbk_header(path)
  local fd = vim.loop.fs_open(path, 'r', 438)
  if not fd then return false end
  local head = vim.loop.fs_read(fd, bytes_looked_at, 0) or ''
  vim.loop.fs_close(fd)
  return has_header(head, M.gbk_names)
end

local function buffer_has_header(buf)
  local count, text, size = vim.api.nvim_buf_line_count(buf), {}, 0
  for first = 0, count - 1, 1000 do
    for _, line in ipairs(vim.api.nvim_buf_get_lines(buf, first, math.min(first + 1000, count), false)) do
      text[#text + 1] = line
      size = size + #line + 1
    end
    if size > bytes_looked_at then break end
  end
  return has_header(table.concat(text, '\n'), names)
end

function M.setup(opts)
  local cmd = (opts or {}).cmd or { 'lvbtool', 'lsp' }
  local client
  local saved
  local group = vim.api.nvim_create_augroup('lvbtool', { clear = true })

  local told = false
  local restarts = {}  -- when the server died, within the last three minutes
  local start

  local function descriptions()
    return vim.tbl_filter(function(buf)
      return vim.api.nvim_buf_is_loaded(buf) and vim.bo[buf].filetype == 'diy2lvb'
    end, vim.api.nvim_list_bufs())
  end

  -- A server that dies is started again and given the open descriptions;
  -- one that died before it answered, or five times in three minutes, is
  -- left stopped. Each said as it happens.
  local function died(id, answered, code, signal)
    if client ~= id or vim.v.exiting ~= vim.NIL or (code == 0 and signal == 0) then return end
    client = nil
    if not answered then
      vim.notify(('lvbtool lsp 没有启动起来（%s 一开始就退出了），不再重试。这个 lvbtool 可能太旧，没有 lsp 命令。')
        :format(cmd[1]), vim.log.levels.WARN)
      return
    end
    local now = vim.loop.now()
    restarts = vim.tbl_filter(function(t) return now - t < 180000 end, restarts)
    restarts[#restarts + 1] = now
    if #restarts > 4 then
      restarts = {}
      vim.notify(('lvbtool lsp 三分钟内意外退出了 %d 次，不再重新启动；重新打开描述文件时再启动。'):format(5),
        vim.log.levels.WARN)
      return
    end
    vim.notify('lvbtool lsp 意外退出了，已经重新启动。', vim.log.levels.WARN)
    for _, buf in ipairs(descriptions()) do start(buf) end
  end

  function start(buf)
    if not client or vim.lsp.client_is_stopped(client) then
      -- Said once, not for every description opened.
      if vim.fn.executable(cmd[1]) ~= 1 then
        if not told then
          told = true
          vim.notify(('找不到 lvbtool（%s）：装上 diy2lvb，或者在 setup 里写它的位置：' ..
            "require('lvbtool').setup({ cmd = { '/路径/lvbtool', 'lsp' } })"):format(cmd[1]), vim.log.levels.WARN)
        end
        return
      end
      local id, answered
      id = vim.lsp.start_client({
        name = 'lvbtool', cmd = cmd, root_dir = vim.fn.getcwd(),
        on_init = function() answered = true end,
        on_exit = function(code, signal)
          vim.schedule(function() died(id, answered, code, signal) end)
        end,
      })
      client = id
    end
    if client then vim.lsp.buf_attach_client(buf, client) end
  end

  -- GBK for this read alone, and only for a GBK description; in the
  -- compiler's order: a byte-order mark, valid UTF-8, else GBK.
  vim.api.nvim_create_autocmd('BufReadPre', { group = group, pattern = '*.ini', callback = function(args)
    if file_has_gbk_header(args.file) then
      saved = vim.o.fileencodings
      vim.o.fileencodings = 'ucs-bom,utf-8,cp936'
    end
  end })
  vim.api.nvim_create_autocmd('BufReadPost', { group = group, pattern = '*.ini', callback = function(args)
    if saved then vim.o.fileencodings, saved = saved, nil end
    if buffer_has_header(args.buf) then vim.bo[args.buf].filetype = 'diy2lvb' end
  end })
  vim.api.nvim_create_autocmd('FileType', { group = group, pattern = 'diy2lvb', callback = function(args)
    start(args.buf)
  end })
  -- No syntax of its own: that of .ini files, once the syntax script of
  -- this event (which clears the colouring first) has run.
  vim.api.nvim_create_autocmd('Syntax', { group = group, pattern = 'diy2lvb', callback = function(args)
    vim.schedule(function()
      if vim.api.nvim_buf_is_valid(args.buf) and vim.bo[args.buf].syntax == 'diy2lvb' then
        vim.bo[args.buf].syntax = 'dosini'
      end
    end)
  end })
end

return M
