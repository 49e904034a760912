// The JSON document type of the simulated system and the reading of its
// numbers, which may be JSON numbers or strings "0x1a2b" / "123".
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// Keys are kept sorted: parsing and looking fields up is cheaper than with
// the order-keeping variant, and nothing depends on the order of keys.
using Json = nlohmann::json;

// Reads an integer in [lo, hi] from a JSON number or a number string.
// 0 on success; 1 when the value is not a whole number at all; 2 when it is
// one but lies outside the range.
int json_integer(const Json& value, std::int64_t lo, std::int64_t hi, std::int64_t* out);

// The value of a field that has been validated, or `fallback` when absent.
std::int64_t json_field(const Json& object, const char* key, std::int64_t fallback);
std::string json_text(const Json& object, const char* key, const char* fallback);
bool json_flag(const Json& object, const char* key, bool fallback);
