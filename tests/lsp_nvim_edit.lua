-- Neovim's own LSP client (0.7 API) applies the edits `locale_keys lsp`
-- proposes: code actions (replace a key with the suggestion, add a key to
-- English, add a translation's missing keys) and a rename, each applied to
-- the buffers with vim.lsp.util.apply_workspace_edit; a refused rename.
-- Buffers are attached to the server as the README's setup attaches them.
-- The environment: LK_SERVER (the binary), LK_ROOT (the project), LK_LOG
-- (the server's standard error), LK_OUT (a directory for the buffers' texts
-- at each step, "<step>.<file name>"), LK_RESULT ("ok", or what failed),
-- LK_DOCUMENT_CHANGES ("1": the client takes documentChanges).
local env = function(name) return assert(os.getenv(name), name) end
local server, root, log, out, result_path =
  env('LK_SERVER'), env('LK_ROOT'), env('LK_LOG'), env('LK_OUT'), env('LK_RESULT')
local document_changes = os.getenv('LK_DOCUMENT_CHANGES') == '1'

-- Writes `text` as it is ('b': no line break added after the last line).
local function write(path, text)
  assert(vim.fn.writefile(vim.split(text, '\n', true), path, 'b') == 0, 'cannot write ' .. path)
end

local function run()
  local capabilities = vim.lsp.protocol.make_client_capabilities()
  if document_changes then capabilities.workspace.workspaceEdit.documentChanges = true end
  local id = vim.lsp.start_client({
    name = 'locale_keys',
    cmd = { 'sh', '-c', 'exec "$0" lsp --verbose 2>>"$1"', server, log },
    root_dir = root,
    capabilities = capabilities,
    flags = { debounce_text_changes = 0 },
  })
  assert(id, 'the client did not start')
  local client = vim.lsp.get_client_by_id(id)

  -- Opens a project file in a buffer attached to the server.
  local function open(path)
    local buf = vim.fn.bufadd(root .. '/' .. path)
    vim.fn.bufload(buf)
    assert(vim.lsp.buf_attach_client(buf, id), 'not attached: ' .. path)
    return buf
  end
  -- Attaches every loaded buffer of the project, as the setup does.
  local function attach_all()
    for _, buf in ipairs(vim.api.nvim_list_bufs()) do
      if vim.api.nvim_buf_is_loaded(buf) and vim.api.nvim_buf_get_name(buf):sub(1, #root) == root then
        vim.lsp.buf_attach_client(buf, id)
      end
    end
  end
  local function settle() vim.wait(200, function() return false end) end
  local function text(buf) return table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), '\n') .. '\n' end
  -- Writes the text of every loaded project buffer as "<step>.<name>".
  local function dump(step)
    for _, buf in ipairs(vim.api.nvim_list_bufs()) do
      local name = vim.api.nvim_buf_get_name(buf)
      if vim.api.nvim_buf_is_loaded(buf) and name:sub(1, #root) == root then
        write(out .. '/' .. step .. '.' .. vim.fn.fnamemodify(name, ':t'), text(buf))
      end
    end
  end
  -- The one result of a request to the server.
  local function request(buf, method, params)
    local answers = vim.lsp.buf_request_sync(buf, method, params, 5000)
    assert(answers and answers[id], method .. ': no answer')
    return answers[id]
  end
  -- Applies the code action titled `title` at (line, character).
  local function apply_action(buf, line, character, title)
    local params = {
      textDocument = { uri = vim.uri_from_bufnr(buf) },
      range = { start = { line = line, character = character }, ['end'] = { line = line, character = character } },
      context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(buf, line, {}, id) },
    }
    local answer = request(buf, 'textDocument/codeAction', params)
    assert(not answer.error, vim.inspect(answer.error))
    local titles = {}
    for _, action in ipairs(answer.result or {}) do
      table.insert(titles, action.title)
      if action.title == title then
        assert(action.kind == 'quickfix', 'kind ' .. tostring(action.kind))
        assert(#action.diagnostics > 0, title .. ': names no diagnostic')
        assert((action.edit.documentChanges ~= nil) == document_changes, vim.inspect(action.edit))
        vim.lsp.util.apply_workspace_edit(action.edit, client.offset_encoding)
        attach_all()
        settle()
        return
      end
    end
    error('no action "' .. title .. '" among: ' .. table.concat(titles, ' | '))
  end
  local function wait_diagnostics(buf, count)
    assert(vim.wait(5000, function() return #vim.diagnostic.get(buf) == count end),
      'diagnostics: ' .. vim.inspect(vim.diagnostic.get(buf)))
  end

  local main = open('src/main.c')
  assert(vim.wait(5000, function() return client.initialized end), 'not initialized')
  local caps = client.server_capabilities
  assert(caps.renameProvider and caps.renameProvider.prepareProvider, 'renameProvider')
  assert(caps.codeActionProvider, 'codeActionProvider')
  wait_diagnostics(main, 2)

  -- The two calls whose keys English lacks.
  apply_action(main, 1, 20, 'Replace with [menu_start]')
  apply_action(main, 2, 17, 'Add [menu_help] to locales/en.txt')
  local english = vim.fn.bufnr(root .. '/locales/en.txt')
  assert(english > 0, 'English is not loaded')
  -- The value to fill in.
  local count = vim.api.nvim_buf_line_count(english)
  vim.api.nvim_buf_set_lines(english, count - 1, count, false, { 'Help' })
  wait_diagnostics(main, 0)
  dump('actions')

  -- The translation lacks two keys now.
  local german = open('locales/de.txt')
  wait_diagnostics(german, 2)
  apply_action(german, 0, 0, 'Add the 2 missing keys to locales/de.txt')
  dump('added')

  -- Rename from a call: src/other.c is not open.
  local at = { textDocument = { uri = vim.uri_from_bufnr(main) }, position = { line = 3, character = 20 } }
  local prepared = request(main, 'textDocument/prepareRename', at).result
  assert(prepared and prepared.placeholder == 'menu_quit', vim.inspect(prepared))
  local refused = request(main, 'textDocument/rename', vim.tbl_extend('force', at, { newName = 'a]b' }))
  assert(refused.error, 'a]b was not refused')
  write(out .. '/refusal', refused.error.code .. ' ' .. refused.error.message)
  local renamed = request(main, 'textDocument/rename', vim.tbl_extend('force', at, { newName = 'menu_exit' }))
  assert(not renamed.error, vim.inspect(renamed.error))
  assert((renamed.result.documentChanges ~= nil) == document_changes, vim.inspect(renamed.result))
  vim.lsp.util.apply_workspace_edit(renamed.result, client.offset_encoding)
  attach_all()
  dump('renamed')
  -- Every finding is gone.
  wait_diagnostics(main, 0)
  wait_diagnostics(german, 0)

  client.stop()
  assert(vim.wait(5000, function() return client.is_stopped() end), 'the server did not stop')
end

local ok, err = pcall(run)
write(result_path, ok and 'ok' or tostring(err))
vim.cmd('qa!')
