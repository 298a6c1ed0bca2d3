/*
 * Builds the JSON the server sends and reads the parts of request params that name a document, a
 * position or a range. The readers check a value's shape before converting it and throw RpcError
 * with InvalidParams on a mismatch, so their callers get either a complete value or an exception.
 * request_position and read_range share read_position, and the larger JSON builders are made from
 * the smaller ones.
 */
#include "lsp/protocol.h"

#include "lsp/jsonrpc.h"

namespace locale_keys::lsp {

using nlohmann::json;

namespace {

Position read_position(const json& value) {
  if (!value.is_object() || !value.contains("line") || !value.contains("character") ||
      !value["line"].is_number_unsigned() || !value["character"].is_number_unsigned() ||
      value["line"].get<uint64_t>() > UINT32_MAX || value["character"].get<uint64_t>() > UINT32_MAX)
    throw RpcError(error_code::kInvalidParams, "a position needs a line and a character");
  return {value["line"].get<uint32_t>(), value["character"].get<uint32_t>()};
}

}  // namespace

json position_json(Position pos) { return {{"line", pos.line}, {"character", pos.character}}; }

json range_json(const Range& range) {
  return {{"start", position_json(range.start)}, {"end", position_json(range.end)}};
}

json location_json(const std::string& uri, const Range& range) {
  return {{"uri", uri}, {"range", range_json(range)}};
}

json diagnostic_json(const Diagnostic& d) {
  // Any severity other than kError is sent as 2, a warning.
  return {{"range", range_json(d.range)},
          {"severity", d.finding.severity == Severity::kError ? 1 : 2},
          {"code", rule_info(d.finding.rule).id},
          {"source", "locale_keys"},
          {"message", d.finding.message}};
}

std::string document_uri(const json& params) {
  if (!params.is_object() || !params.contains("textDocument") || !params["textDocument"].is_object() ||
      !params["textDocument"].contains("uri") || !params["textDocument"]["uri"].is_string())
    throw RpcError(error_code::kInvalidParams, "the params name no textDocument uri");
  return params["textDocument"]["uri"].get<std::string>();
}

Position request_position(const json& params) {
  if (!params.is_object() || !params.contains("position"))
    throw RpcError(error_code::kInvalidParams, "the params have no position");
  return read_position(params["position"]);
}

// The order of start and end is not checked, so a caller may get a range that ends before it
// starts.
Range read_range(const json& value) {
  if (!value.is_object() || !value.contains("start") || !value.contains("end"))
    throw RpcError(error_code::kInvalidParams, "a range needs a start and an end");
  return {read_position(value["start"]), read_position(value["end"])};
}

}  // namespace locale_keys::lsp
