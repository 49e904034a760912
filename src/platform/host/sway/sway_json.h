// The JSON that sway sends, read in one pass into a flat list of values whose
// strings and numbers stay text until they are asked for. The whole tree is
// read at every command, and a general JSON library took longer to build it
// than sway took to write it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct JsonToken {
    enum Kind : std::uint8_t { kNull, kFalse, kTrue, kNumber, kString, kArray, kObject };
    Kind kind = kNull;
    bool escaped = false;   // a string with escapes in it
    std::uint32_t end = 0;  // the index after this value and all inside it
    std::string_view text;  // a string between its quotes, a number as written
};

class JsonDocument;

// One value of a document, or none (a key that is not there).
class JsonValue {
public:
    JsonValue() = default;
    JsonValue(const JsonDocument* doc, std::uint32_t at) : doc_(doc), at_(at) {}

    bool exists() const { return doc_ != nullptr; }
    bool is(JsonToken::Kind kind) const { return exists() && token().kind == kind; }
    // The member `key` of an object; none for another value.
    JsonValue operator[](std::string_view key) const;
    // The elements of an array, or the values of an object, in order.
    std::vector<JsonValue> items() const;
    bool empty() const { return !exists() || token().end == at_ + 1; }

    // A number as a whole number (cut towards 0); 0 for another value.
    long integer() const;
    // True for a number written without sign, fraction or exponent.
    bool is_unsigned() const;
    // A string with its escapes resolved; empty for another value.
    std::string text() const;
    // true or false; `otherwise` for another value.
    bool boolean(bool otherwise) const;

private:
    const JsonToken& token() const;
    const JsonDocument* doc_ = nullptr;
    std::uint32_t at_ = 0;
};

class JsonDocument {
public:
    // False when `text` is not one JSON value (with blanks around it); the
    // document keeps views into `text`, which must outlive it.
    bool parse(std::string_view text);
    JsonValue root() const { return tokens_.empty() ? JsonValue() : JsonValue(this, 0); }

private:
    friend class JsonValue;
    std::vector<JsonToken> tokens_;
};
