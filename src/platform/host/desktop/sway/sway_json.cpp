// The JSON reader: the grammar of RFC 8259, checked as the text is read;
// bytes of strings pass as they are (sway hands titles on unchecked).
#include "platform/host/desktop/sway/sway_json.h"

#include <cmath>
#include <cstdlib>

namespace taskherd::sway {

namespace {

// Deeper nesting than any tree of windows; a deeper text is refused.
constexpr std::size_t kMostDepth = 1024;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hexadecimal digits at `at`, or -1.
long hex4(std::string_view s, std::size_t at) {
    if (at + 4 > s.size()) return -1;
    long v = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        int h = hex_value(s[i]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

bool is_high_surrogate(long u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(long u) { return u >= 0xDC00 && u <= 0xDFFF; }

void put_utf8(unsigned long u, std::string* out) {
    if (u < 0x80) {
        *out += static_cast<char>(u);
    } else if (u < 0x800) {
        *out += static_cast<char>(0xC0 | (u >> 6));
        *out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        *out += static_cast<char>(0xE0 | (u >> 12));
        *out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (u >> 18));
        *out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

class Reader {
public:
    Reader(std::string_view s, std::vector<JsonToken>* tokens) : s_(s), tokens_(tokens) {}

    bool document() {
        tokens_->clear();
        // About one value in every ten bytes of sway's replies.
        tokens_->reserve(s_.size() / 8);
        if (!value(0)) return false;
        blanks();
        return at_ == s_.size();
    }

private:
    void blanks() {
        while (at_ < s_.size() && is_blank(s_[at_])) ++at_;
    }

    bool take(char c) {
        blanks();
        if (at_ >= s_.size() || s_[at_] != c) return false;
        ++at_;
        return true;
    }

    bool peek(char c) {
        blanks();
        return at_ < s_.size() && s_[at_] == c;
    }

    std::uint32_t add(JsonToken::Kind kind) {
        tokens_->push_back(JsonToken{kind, false, 0, {}});
        return static_cast<std::uint32_t>(tokens_->size() - 1);
    }

    void close(std::uint32_t token) {
        (*tokens_)[token].end = static_cast<std::uint32_t>(tokens_->size());
    }

    bool value(std::size_t depth) {
        blanks();
        if (at_ >= s_.size() || depth > kMostDepth) return false;
        char c = s_[at_];
        if (c == '{') return container(depth, JsonToken::kObject, '}');
        if (c == '[') return container(depth, JsonToken::kArray, ']');
        if (c == '"') return string();
        if (c == '-' || is_digit(c)) return number();
        for (auto [word, kind] : {std::pair{std::string_view("true"), JsonToken::kTrue},
                                  {std::string_view("false"), JsonToken::kFalse},
                                  {std::string_view("null"), JsonToken::kNull}}) {
            if (s_.substr(at_, word.size()) == word) {
                at_ += word.size();
                close(add(kind));
                return true;
            }
        }
        return false;
    }

    // An object's members (a key, then its value) or an array's elements.
    bool container(std::size_t depth, JsonToken::Kind kind, char closing) {
        ++at_;
        std::uint32_t token = add(kind);
        if (!take(closing)) {
            do {
                bool keyed = kind != JsonToken::kObject || (peek('"') && string() && take(':'));
                if (!keyed || !value(depth + 1)) return false;
            } while (take(','));
            if (!take(closing)) return false;
        }
        close(token);
        return true;
    }

    // An escape after the backslash at `at_`; false when it is none.
    bool escape() {
        ++at_;
        if (at_ >= s_.size()) return false;
        char c = s_[at_];
        if (c != 'u') {
            ++at_;
            return std::string_view("\"\\/bfnrt").find(c) != std::string_view::npos;
        }
        long u = hex4(s_, at_ + 1);
        at_ += 5;
        if (u < 0 || is_low_surrogate(u)) return false;
        if (!is_high_surrogate(u)) return true;
        if (s_.substr(at_, 2) != "\\u" || !is_low_surrogate(hex4(s_, at_ + 2))) return false;
        at_ += 6;
        return true;
    }

    bool string() {
        ++at_;
        std::size_t begin = at_;
        bool escaped = false;
        while (at_ < s_.size() && s_[at_] != '"') {
            auto c = static_cast<unsigned char>(s_[at_]);
            if (c < 0x20) return false;
            if (c == '\\') {
                escaped = true;
                if (!escape()) return false;
            } else {
                ++at_;
            }
        }
        if (at_ >= s_.size()) return false;
        std::uint32_t token = add(JsonToken::kString);
        (*tokens_)[token].escaped = escaped;
        (*tokens_)[token].text = s_.substr(begin, at_ - begin);
        ++at_;
        close(token);
        return true;
    }

    std::size_t digits() {
        std::size_t begin = at_;
        while (at_ < s_.size() && is_digit(s_[at_])) ++at_;
        return at_ - begin;
    }

    bool number() {
        std::size_t begin = at_;
        if (s_[at_] == '-') ++at_;
        if (at_ < s_.size() && s_[at_] == '0') {
            ++at_;
        } else if (digits() == 0) {
            return false;
        }
        if (at_ < s_.size() && s_[at_] == '.') {
            ++at_;
            if (digits() == 0) return false;
        }
        if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
            ++at_;
            if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
            if (digits() == 0) return false;
        }
        std::uint32_t token = add(JsonToken::kNumber);
        (*tokens_)[token].text = s_.substr(begin, at_ - begin);
        close(token);
        return true;
    }

    std::string_view s_;
    std::size_t at_ = 0;
    std::vector<JsonToken>* tokens_;
};

}  // namespace

bool JsonDocument::parse(std::string_view text) {
    Reader reader(text, &tokens_);
    if (reader.document()) return true;
    tokens_.clear();
    return false;
}

const JsonToken& JsonValue::token() const { return doc_->tokens_[at_]; }

JsonValue JsonValue::operator[](std::string_view key) const {
    if (!is(JsonToken::kObject)) return {};
    const std::vector<JsonToken>& t = doc_->tokens_;
    for (std::uint32_t i = at_ + 1; i < token().end; i = t[i + 1].end) {
        bool same = t[i].escaped ? JsonValue(doc_, i).text() == key : t[i].text == key;
        if (same) return JsonValue(doc_, i + 1);
    }
    return {};
}

std::vector<JsonValue> JsonValue::items() const {
    std::vector<JsonValue> out;
    bool isObject = is(JsonToken::kObject);
    if (!isObject && !is(JsonToken::kArray)) return out;
    const std::vector<JsonToken>& t = doc_->tokens_;
    for (std::uint32_t i = at_ + 1; i < token().end; i = t[i].end) {
        if (isObject) ++i;  // past the key
        out.emplace_back(doc_, i);
    }
    return out;
}

long JsonValue::integer() const {
    if (!is(JsonToken::kNumber)) return 0;
    std::string digits(token().text);
    if (digits.find_first_of(".eE") == std::string::npos)
        return static_cast<long>(std::strtoull(digits.c_str(), nullptr, 10));
    double v = std::strtod(digits.c_str(), nullptr);
    return std::fabs(v) < 9e18 ? static_cast<long>(v) : 0;
}

bool JsonValue::is_unsigned() const {
    return is(JsonToken::kNumber) && token().text.find_first_of("-.eE") == std::string_view::npos;
}

std::string JsonValue::text() const {
    if (!is(JsonToken::kString)) return {};
    std::string_view s = token().text;
    if (!token().escaped) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c != 'u') {
            constexpr std::string_view from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
            out += to[from.find(c)];
            continue;
        }
        unsigned long u = static_cast<unsigned long>(hex4(s, i + 1));
        i += 4;
        if (is_high_surrogate(static_cast<long>(u))) {
            auto low = static_cast<unsigned long>(hex4(s, i + 3));
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
        }
        put_utf8(u, &out);
    }
    return out;
}

bool JsonValue::boolean(bool otherwise) const {
    if (is(JsonToken::kTrue)) return true;
    if (is(JsonToken::kFalse)) return false;
    return otherwise;
}

}  // namespace taskherd::sway
