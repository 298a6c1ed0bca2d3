// The protocol's JSON shapes of what the server sends and reads: positions,
// ranges, locations, diagnostics, and the params that name a place in a
// document.
#ifndef LOCALE_KEYS_LSP_PROTOCOL_H_
#define LOCALE_KEYS_LSP_PROTOCOL_H_

#include <nlohmann/json.hpp>
#include <string>

#include "lsp/positions.h"
#include "lsp/source_file.h"

namespace locale_keys::lsp {

// {"line", "character"}.
nlohmann::json position_json(Position pos);
// {"start", "end"}.
nlohmann::json range_json(const Range& range);
// {"uri", "range"}.
nlohmann::json location_json(const std::string& uri, const Range& range);
// A Diagnostic: its range, severity (1 error, 2 warning), code (the rule
// id), source "locale_keys" and message.
nlohmann::json diagnostic_json(const Diagnostic& d);

// The textDocument.uri of a request's params; throws RpcError
// (InvalidParams) when it has none.
std::string document_uri(const nlohmann::json& params);
// The position of a request's params; throws RpcError (InvalidParams) when
// it has none.
Position request_position(const nlohmann::json& params);
// A Range of the JSON `value`; throws RpcError (InvalidParams) when it is
// none.
Range read_range(const nlohmann::json& value);

}  // namespace locale_keys::lsp

#endif  // LOCALE_KEYS_LSP_PROTOCOL_H_
