-- Neovim (0.7 and later): `lvbtool lsp` for level descriptions, that is .ini
-- files whose first line is one of the four section headers. They are read as
-- the compiler reads them: UTF-8 when they are valid UTF-8, else GBK.
--
--   require('lvbtool').setup()                        -- lvbtool on PATH
--   require('lvbtool').setup({ cmd = { '/path/to/lvbtool', 'lsp' } })
local M = {}

local headers = { ['[文件信息]'] = true, ['[基础信息]'] = true, ['[波数信息]'] = true, ['[卡片信息]'] = true }

function M.setup(opts)
  local cmd = (opts or {}).cmd or { 'lvbtool', 'lsp' }
  local client, saved
  local group = vim.api.nvim_create_augroup('lvbtool', { clear = true })
  vim.api.nvim_create_autocmd('BufReadPre', { group = group, pattern = '*.ini', callback = function()
    saved = vim.o.fileencodings
    vim.o.fileencodings = 'ucs-bom,utf-8,cp936'
  end })
  vim.api.nvim_create_autocmd('BufReadPost', { group = group, pattern = '*.ini', callback = function(args)
    if saved then vim.o.fileencodings, saved = saved, nil end
    local first = (vim.api.nvim_buf_get_lines(args.buf, 0, 1, false)[1] or ''):gsub('%s+$', '')
    if not headers[first] then return end
    vim.bo[args.buf].filetype = 'diy2lvb'
    if not client or vim.lsp.client_is_stopped(client) then
      client = vim.lsp.start_client({ name = 'lvbtool', cmd = cmd, root_dir = vim.fn.getcwd() })
    end
    if client then vim.lsp.buf_attach_client(args.buf, client) end
  end })
end

return M
