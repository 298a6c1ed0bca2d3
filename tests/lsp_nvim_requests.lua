-- Neovim's own LSP client (0.7 API) sends the feature requests to
-- `locale_keys lsp` and keeps what it answers. LK_STEPS names a JSON list
-- of steps, each on a project file that is loaded into a buffer and
-- attached: {"file", "edit": [line, col, end_line, end_col, lines, n]}
-- edits the buffer (byte columns, as the API counts them) and waits until
-- it has n diagnostics, {"file", "method",
-- "params"} sends a request with the buffer's URI added to its params
-- (vim.lsp.buf_request_sync). LK_RESULT gets the list of answers (null
-- for an edit) as JSON, or "error: " and what failed. LK_SERVER is the
-- binary, LK_ROOT the project, LK_LOG the server's standard error.
local env = function(name) return assert(os.getenv(name), name) end
local server, root, log, steps_path, result_path =
  env('LK_SERVER'), env('LK_ROOT'), env('LK_LOG'), env('LK_STEPS'), env('LK_RESULT')

local function read(path)
  local file = assert(io.open(path, 'rb'))
  local text = file:read('*a')
  file:close()
  return text
end

local function write(path, text)
  local file = assert(io.open(path, 'wb'))
  file:write(text)
  file:close()
end

local function run()
  local exit_code
  local id = vim.lsp.start_client({
    name = 'locale_keys',
    cmd = { 'sh', '-c', 'exec "$0" lsp 2>>"$1"', server, log },
    root_dir = root,
    flags = { debounce_text_changes = 0 },
    on_exit = function(code) exit_code = code end,
  })
  assert(id, 'the client did not start')
  local client = vim.lsp.get_client_by_id(id)
  local buffers = {}
  local function buffer(file)
    if buffers[file] then return buffers[file] end
    local buf = vim.fn.bufadd(root .. '/' .. file)
    vim.fn.bufload(buf)
    assert(vim.lsp.buf_attach_client(buf, id), 'not attached: ' .. file)
    buffers[file] = buf
    return buf
  end

  local answers = {}
  for i, step in ipairs(vim.fn.json_decode(read(steps_path))) do
    local buf = buffer(step.file)
    assert(vim.wait(5000, function() return client.initialized end), 'not initialized')
    if i == 1 then
      -- The first check is in once the file's diagnostics are.
      assert(vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end), 'no diagnostics')
    end
    if step.edit then
      local e = step.edit
      vim.api.nvim_buf_set_text(buf, e[1], e[2], e[3], e[4], e[5])
      -- The server checked the edit once the buffer has that many diagnostics.
      assert(vim.wait(10000, function() return #vim.diagnostic.get(buf) == e[6] end),
             'diagnostics after the edit: ' .. #vim.diagnostic.get(buf))
      answers[i] = vim.NIL
    else
      local params = step.params
      params.textDocument = { uri = vim.uri_from_bufnr(buf) }
      local responses = vim.lsp.buf_request_sync(buf, step.method, params, 5000)
      local _, response = next(responses or {})
      assert(response, step.method .. ': no answer')
      assert(not response.err, step.method .. ': ' .. vim.inspect(response.err))
      answers[i] = response.result == nil and vim.NIL or response.result
    end
  end
  write(result_path, vim.fn.json_encode(answers))

  client.stop()
  assert(vim.wait(5000, function() return exit_code ~= nil end), 'the server did not exit')
  assert(exit_code == 0, 'exit status ' .. tostring(exit_code))
end

local ok, err = pcall(run)
if not ok then write(result_path, 'error: ' .. tostring(err)) end
vim.cmd('qa!')
