-- A real client: headless Neovim with editors/nvim/lvbtool.lua. Other .ini
-- files (Latin-1, UTF-8) open as they do without the setup; the demo
-- description (GBK) opens as GBK with .ini colouring, and sees lint's findings
-- on the right characters, a completion after 第1波僵尸1类型=, a hover, a quick
-- fix and edits inside lines with CJK and emoji, through its own UTF-16
-- columns; `:set ft=diy2lvb` attaches any buffer.
local lvbtool, source = os.getenv('LVBTOOL'), os.getenv('SOURCE_DIR')

local function check(ok, what)
  if not ok then error(what, 2) end
end

local folder = vim.fn.tempname()
vim.fn.mkdir(folder, 'p')
local function write(name, bytes)
  local file = assert(io.open(folder .. '/' .. name, 'wb'))
  file:write(bytes)
  file:close()
  return folder .. '/' .. name
end

-- What Neovim makes of a file: its encoding, whether it is read-only, its lines.
local function opened(path)
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  local seen = { vim.bo.fileencoding, vim.bo.readonly, vim.bo.filetype, vim.api.nvim_buf_get_lines(0, 0, -1, false) }
  vim.cmd('bwipeout!')
  return seen
end

local function run()
  local others = {
    write('latin1.ini', '[G\233n\233ral]\nnom=caf\233\n'),
    write('utf8.ini', '[设置]\n名字=值\n'),
    write('gbk-other.ini', '[\201\64]\nkey=\196\227\n'),  -- GBK, but no description's header
  }
  local before = {}
  for i, path in ipairs(others) do before[i] = opened(path) end
  local setup = dofile(source .. '/editors/nvim/lvbtool.lua')
  setup.setup({ cmd = { lvbtool, 'lsp' } })
  for i, path in ipairs(others) do
    local after = opened(path)
    check(vim.deep_equal(after, before[i]), path .. ': ' .. vim.inspect(after) .. ', without the setup ' .. vim.inspect(before[i]))
  end
  check(before[1][1] == 'latin1' and not before[1][2], 'the Latin-1 file opens as ' .. vim.inspect(before[1]))
  for i, name in ipairs({ '文件信息', '基础信息', '波数信息', '卡片信息' }) do
    check(vim.fn.iconv(setup.gbk_names[i], 'cp936', 'utf-8') == name, 'the GBK bytes of ' .. name)
  end

  vim.cmd('syntax enable')
  vim.cmd('edit ' .. vim.fn.fnameescape(source .. '/examples/demo.ini'))
  local buf = vim.api.nvim_get_current_buf()
  check(vim.bo.fileencoding == 'cp936', 'read as ' .. vim.bo.fileencoding .. ', not as GBK')
  check(vim.bo.filetype == 'diy2lvb', 'filetype ' .. vim.bo.filetype)
  check(not vim.bo.readonly, 'the description opened read-only')
  local group
  check(vim.wait(2000, function()
    group = vim.fn.synIDattr(vim.fn.synID(1, 2, 1), 'name')
    return group:find('^dosini') ~= nil
  end, 10), 'the header is coloured as "' .. tostring(group) .. '", syntax ' .. vim.bo.syntax)
  local lines = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
  check(lines[23] == '第1波僵尸1类型=普通僵尸', 'line 23 reads ' .. tostring(lines[23]))

  check(vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20), 'no diagnostics')
  local diagnostics = vim.diagnostic.get(buf)
  check(#diagnostics == 1, #diagnostics .. ' diagnostics')
  local d = diagnostics[1]
  check(d.lnum == 37 and d.end_lnum == 37, 'diagnostic on line ' .. d.lnum + 1)
  -- Columns are bytes of the buffer's UTF-8 here; the server sent UTF-16.
  local marked = lines[38]:sub(d.col + 1, d.end_col)
  check(marked == '第4波僵尸5类型=女巫僵尸', 'diagnostic marks "' .. marked .. '"')
  check(d.message:find('第 4 波第 5 个僵尸排在空缺', 1, true), 'message ' .. d.message)

  -- The cursor after '=' is byte 21, UTF-16 column 9.
  vim.api.nvim_win_set_cursor(0, { 23, #'第1波僵尸1类型=' })
  local params = vim.lsp.util.make_position_params()
  check(params.position.character == 9, 'character ' .. params.position.character)
  local answers = vim.lsp.buf_request_sync(buf, 'textDocument/completion', params, 10000)
  local labels = {}
  for _, answer in pairs(answers or {}) do
    for _, item in ipairs((answer.result or {}).items or {}) do labels[item.label] = item end
  end
  check(labels['普通僵尸'], 'no 普通僵尸 in the completion')
  check(labels['旗帜僵尸'] and labels['旗帜僵尸'].detail:find('别名', 1, true), 'the alias is not marked')

  vim.api.nvim_win_set_cursor(0, { 23, #'第1波僵尸1类型=普' })
  answers = vim.lsp.buf_request_sync(buf, 'textDocument/hover', vim.lsp.util.make_position_params(), 10000)
  local hover
  for _, answer in pairs(answers or {}) do hover = answer.result end
  check(hover and hover.contents.value:find('普通僵尸：僵尸，id 0', 1, true), 'hover ' .. vim.inspect(hover))
  check(hover.range.start.character == 9 and hover.range['end'].character == 13, 'hover range ' .. vim.inspect(hover.range))

  -- A typo typed in: its diagnostic marks the name alone, and the quick fix
  -- puts the nearest known name in its place.
  vim.api.nvim_buf_set_lines(buf, 22, 23, false, { '第1波僵尸1类型=普通疆尸' })
  local typo
  check(vim.wait(10000, function()
    for _, x in ipairs(vim.diagnostic.get(buf)) do
      if x.lnum == 22 then typo = x end
    end
    return typo ~= nil
  end, 20), 'no diagnostic for the typo')
  check(vim.api.nvim_buf_get_lines(buf, 22, 23, false)[1]:sub(typo.col + 1, typo.end_col) == '普通疆尸',
    'the typo\'s diagnostic marks bytes ' .. typo.col .. '-' .. typo.end_col)
  local range = { start = { line = 22, character = 0 }, ['end'] = { line = 22, character = 0 } }
  answers = vim.lsp.buf_request_sync(buf, 'textDocument/codeAction',
    { textDocument = { uri = vim.uri_from_bufnr(buf) }, range = range, context = { diagnostics = {} } }, 10000)
  local fix
  for _, answer in pairs(answers or {}) do fix = (answer.result or {})[1] end
  check(fix and fix.title == '改成“普通僵尸”', 'quick fix ' .. vim.inspect(fix))
  vim.lsp.util.apply_workspace_edit(fix.edit, 'utf-16')
  local fixed = vim.api.nvim_buf_get_lines(buf, 22, 23, false)[1]
  check(fixed == '第1波僵尸1类型=普通僵尸', 'after the fix: ' .. fixed)

  -- Edits inside the line, as typing makes them: 僵 -> 疆, then an emoji (two
  -- UTF-16 units) before the name; the finding spans both.
  local sync = vim.lsp.get_client_by_id(vim.lsp.buf_get_clients(buf)[1] and next(vim.lsp.buf_get_clients(buf)))
  sync = sync and sync.server_capabilities.textDocumentSync
  io.stdout:write('neovim client: the server syncs ' .. vim.inspect(sync and sync.change) .. ' (1 whole, 2 by edits)\n')
  local value = #'第1波僵尸1类型='
  vim.api.nvim_buf_set_text(buf, 22, value + #'普通', 22, value + #'普通僵', { '疆' })
  vim.api.nvim_buf_set_text(buf, 22, value, 22, value, { '🧟' })
  local marked
  check(vim.wait(10000, function()
    for _, x in ipairs(vim.diagnostic.get(buf)) do
      if x.lnum == 22 and x.end_lnum == 22 then
        marked = vim.api.nvim_buf_get_lines(buf, 22, 23, false)[1]:sub(x.col + 1, x.end_col)
      end
    end
    return marked == '🧟普通疆尸'
  end, 20), 'after edits with an emoji the finding marks "' .. tostring(marked) .. '"')
  vim.api.nvim_buf_set_text(buf, 22, value, 22, value + #'🧟', { '' })
  vim.api.nvim_buf_set_text(buf, 22, value + #'普通', 22, value + #'普通疆', { '僵' })
  -- A line split inside the name moves the later finding down a line; joined
  -- again, all is as it was.
  local function only_finding_on(lnum)
    local list = vim.diagnostic.get(buf)
    for _, x in ipairs(list) do
      if x.message:find('第 4 波第 5 个僵尸', 1, true) then return x.lnum == lnum end
    end
    return false
  end
  vim.api.nvim_buf_set_text(buf, 22, value + #'普通', 22, value + #'普通', { '', '' })
  check(vim.wait(10000, function() return only_finding_on(38) end, 20), 'after a split the finding is not on line 39: ' .. vim.inspect(vim.tbl_map(function(x) return { x.lnum, x.message } end, vim.diagnostic.get(buf))))
  vim.api.nvim_buf_set_text(buf, 22, value + #'普通', 23, 0, { '' })
  check(vim.wait(10000, function() return #vim.diagnostic.get(buf) == 1 and only_finding_on(37) end, 20),
    'the edits undone leave ' .. #vim.diagnostic.get(buf) .. ' findings')
  check(vim.api.nvim_buf_get_lines(buf, 22, 23, false)[1] == '第1波僵尸1类型=普通僵尸', 'the line is not as it was')

  -- A file of any name becomes a description with :set ft=diy2lvb.
  local notes = write('notes.txt', table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), '\n') .. '\n')
  vim.cmd('edit ' .. vim.fn.fnameescape(notes))
  local plain = vim.api.nvim_get_current_buf()
  check(next(vim.lsp.buf_get_clients(plain)) == nil, 'a .txt file attached a client by itself')
  vim.cmd('set ft=diy2lvb')
  check(next(vim.lsp.buf_get_clients(plain)) ~= nil, ':set ft=diy2lvb attached no client')
  check(vim.wait(10000, function() return #vim.diagnostic.get(plain) == 1 end, 20), 'no diagnostics after :set ft=diy2lvb')

  -- A server that dies is started again, with a word, for both buffers.
  local said = {}
  local notify = vim.notify
  vim.notify = function(message) said[#said + 1] = message end
  local old = next(vim.lsp.buf_get_clients(plain))
  vim.loop.kill(vim.lsp.get_client_by_id(old).rpc.pid, 'sigkill')
  local function served(b)
    local id = next(vim.lsp.buf_get_clients(b))
    return id and id ~= old
  end
  check(vim.wait(10000, function() return served(plain) and served(buf) end, 20), 'no new server for both buffers')
  vim.diagnostic.reset(nil, plain)
  vim.api.nvim_buf_set_lines(plain, 0, 0, false, { '' })
  check(vim.wait(10000, function() return #vim.diagnostic.get(plain) == 1 end, 20), 'no diagnostics from the new server')
  vim.notify = notify
  -- (Neovim itself says that the client quit, too.)
  local ours = vim.tbl_filter(function(m) return m:find('lvbtool', 1, true) end, said)
  check(vim.deep_equal(ours, { 'lvbtool lsp 意外退出了，已经重新启动。' }), 'said ' .. vim.inspect(said))
  vim.fn.delete(folder, 'rf')
end

local ok, failure = pcall(run)
if ok then
  io.stdout:write('neovim client: diagnostics, completion, hover and quick fix as expected\n')
  vim.cmd('qall!')
else
  io.stderr:write('FAIL: ' .. tostring(failure) .. '\n')
  vim.cmd('cquit 1')
end
