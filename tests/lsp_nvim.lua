-- Neovim's own LSP client (0.7 API) against `locale_keys lsp`: starts the
-- server, opens a source file, edits the buffer (multi-byte characters, a
-- byte that is not UTF-8, lines added and removed), writes the buffer's text
-- where the test can compare it with the server's, and stops the client.
-- The environment names the files: LK_SERVER (the binary), LK_ROOT (the
-- project), LK_LOG (the server's standard error), LK_TEXT (the buffer's
-- text), LK_RESULT ("ok", or what failed).
local env = function(name) return assert(os.getenv(name), name) end
local server, root, log, text_path, result_path =
  env('LK_SERVER'), env('LK_ROOT'), env('LK_LOG'), env('LK_TEXT'), env('LK_RESULT')

local function write(path, text)
  local file = assert(io.open(path, 'wb'))
  file:write(text)
  file:close()
end

local function run()
  local exit_code
  local id = vim.lsp.start_client({
    name = 'locale_keys',
    cmd = { 'sh', '-c', 'exec "$0" lsp --verbose 2>>"$1"', server, log },
    root_dir = root,
    flags = { debounce_text_changes = 0 },
    on_exit = function(code) exit_code = code end,
  })
  assert(id, 'the client did not start')
  vim.cmd('edit ' .. vim.fn.fnameescape(root .. '/src/main.c'))
  local buf = vim.api.nvim_get_current_buf()
  assert(vim.lsp.buf_attach_client(buf, id), 'not attached')
  local client = vim.lsp.get_client_by_id(id)
  assert(vim.wait(5000, function() return client.initialized end), 'not initialized')
  local caps = client.server_capabilities
  assert(caps.positionEncoding == 'utf-16', 'encoding ' .. tostring(caps.positionEncoding))
  assert(caps.textDocumentSync.change == 2 and caps.textDocumentSync.openClose, 'sync')

  local function settle() vim.wait(100, function() return false end) end
  -- Columns in the API are bytes; the client turns them into UTF-16 units.
  vim.api.nvim_buf_set_lines(buf, 0, 0, false, { '// \195\169\240\159\152\128 \195\188 end' })
  settle()
  vim.api.nvim_buf_set_text(buf, 0, 9, 0, 10, { '--' })
  settle()
  vim.api.nvim_buf_set_text(buf, 1, 0, 1, 0, { 'int a;', 'int b; ' })
  settle()
  vim.api.nvim_buf_set_lines(buf, 3, 4, false, {})
  settle()
  vim.api.nvim_buf_set_lines(buf, -1, -1, false, { 'bad \255 byte \240\159\152\128 x' })
  settle()
  local last = vim.api.nvim_buf_line_count(buf) - 1
  vim.api.nvim_buf_set_text(buf, last, 6, last, 10, { 'BYTE' })
  settle()
  vim.api.nvim_buf_set_text(buf, last, 16, last, 17, { 'y' })
  settle()
  local lines = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
  write(text_path, table.concat(lines, '\n') .. '\n')

  client.stop()
  assert(vim.wait(5000, function() return exit_code ~= nil end), 'the server did not exit')
  assert(exit_code == 0, 'exit status ' .. tostring(exit_code))
end

local ok, err = pcall(run)
write(result_path, ok and 'ok' or tostring(err))
vim.cmd('qa!')
