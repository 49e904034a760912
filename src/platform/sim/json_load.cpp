// The system file's text as a document: a DOM built through the SAX interface
// so that the depth is counted as it grows and every fault, a number that no
// double holds included, comes back with its place instead of an exception.
#include "platform/sim/json_load.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t kExcerptBytes = 40;
// Enough for any of the library's own descriptions of a fault.
constexpr std::size_t kWordsBytes = 160;

// The limit counts input bytes, not output: an unprintable byte grows to four characters, so 0xE9
// becomes \xE9, and dots mark a cut.
std::string excerpt(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t shown = 0;
    for (; shown < text.size() && shown < limit; ++shown) {
        // Unsigned, so that bytes from 0x80 up do not turn negative and print as longer hex
        // numbers.
        auto c = static_cast<unsigned char>(text[shown]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (shown < text.size()) out += "...";
    return out;
}

// Builds the document, leaving out the value of the top-level key "events"
// when it is an array: that one is only checked.
class Loader : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    // The false turns off the base parser's exceptions; faults come through parse_error instead.
    explicit Loader(Json& doc) : json_sax_dom_parser(doc, false) {}

    bool start_object(std::size_t n) {
        if (!deeper()) return false;
        // One list of keys per open object, kept for reuse: no allocation
        // per object once the lists have grown.
        if (keys_.size() < depth_) keys_.resize(depth_);
        keys_[depth_ - 1].clear();
        return skipping() || (take_events_key() && json_sax_dom_parser::start_object(n));
    }
    // A second value of one key would silently replace the first.
    bool key(std::string& name) {
        ++keysSeen_;
        std::vector<std::string>& seen = keys_[depth_ - 1];
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            duplicate_ = name;
            return false;
        }
        seen.push_back(name);
        if (skipping()) return true;
        if (depth_ == 1 && name == kEventsKey) {
            eventsKey_ = true;  // given to the document unless an array follows
            return true;
        }
        return json_sax_dom_parser::key(name);
    }
    bool start_array(std::size_t n) {
        if (!deeper()) return false;
        if (skipping()) return true;
        if (eventsKey_) {
            eventsKey_ = false;
            skipFrom_ = depth_;
            sawEvents_ = true;
            return true;
        }
        return json_sax_dom_parser::start_array(n);
    }
    bool end_object() {
        --depth_;
        return skipping() || json_sax_dom_parser::end_object();
    }
    bool end_array() {
        if (skipFrom_ == depth_--) {
            skipFrom_ = 0;
            return true;
        }
        return skipping() || json_sax_dom_parser::end_array();
    }
    bool null() {
        return value([&] { return json_sax_dom_parser::null(); });
    }
    bool boolean(bool v) {
        return value([&] { return json_sax_dom_parser::boolean(v); });
    }
    bool number_integer(Json::number_integer_t v) {
        return value([&] { return json_sax_dom_parser::number_integer(v); });
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        return value([&] { return json_sax_dom_parser::number_unsigned(v); });
    }
    bool number_float(Json::number_float_t v, const std::string& s) {
        return value([&] { return json_sax_dom_parser::number_float(v, s); });
    }
    bool string(std::string& v) {
        return value([&] { return json_sax_dom_parser::string(v); });
    }
    bool binary(Json::binary_t& v) {
        return value([&] { return json_sax_dom_parser::binary(v); });
    }

    // Hides the base class's handler; the parser is a template on the handler's type, so it calls
    // this one. The fault is kept for json_load to word.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        position_ = position;
        what_ = describe(e.what(), token);
        return false;
    }

    bool tooDeep() const { return depth_ > kMaxDepth; }
    // The key given twice and how many keys came up to it, that one included.
    const std::optional<std::string>& duplicate() const { return duplicate_; }
    std::size_t keysSeen() const { return keysSeen_; }
    std::size_t position() const { return position_; }
    const std::string& what() const { return what_; }
    bool sawEvents() const { return sawEvents_; }

private:
    bool deeper() { return ++depth_ <= kMaxDepth; }
    bool skipping() const { return skipFrom_ != 0; }
    // "events" with something other than an array: the document gets it, and
    // the file's check says what is wrong with it.
    bool take_events_key() {
        if (!eventsKey_) return true;
        eventsKey_ = false;
        std::string name = kEventsKey;
        return json_sax_dom_parser::key(name);
    }
    template <class Forward>
    bool value(Forward forward) {
        return skipping() || (take_events_key() && forward());
    }

    // The library's text without its prefix and place, the offending token cut short.
    static std::string describe(std::string what, const std::string& token) {
        std::size_t start = what.find("] ");
        if (start != std::string::npos) what.erase(0, start + 2);
        std::size_t column = what.find("column ");
        std::size_t colon = column == std::string::npos ? column : what.find(": ", column);
        if (what.rfind("parse error", 0) == 0 && colon != std::string::npos)
            what.erase(0, colon + 2);
        // The library quotes the token in single quotes.
        std::size_t at = token.empty() ? std::string::npos : what.find("'" + token + "'");
        if (at == std::string::npos) return excerpt(what, kWordsBytes);
        ++at;
        return excerpt(what.substr(0, at), kWordsBytes) + fault_excerpt(token) +
               excerpt(what.substr(at + token.size()), kWordsBytes);
    }

    static constexpr const char* kEventsKey = "events";
    std::size_t depth_ = 0;
    std::size_t skipFrom_ = 0;  // depth of the events array while inside it
    bool eventsKey_ = false;
    bool sawEvents_ = false;
    std::vector<std::vector<std::string>> keys_;
    std::size_t keysSeen_ = 0;
    std::optional<std::string> duplicate_;
    std::size_t position_ = 0;
    std::string what_;
};

// ---- Where the events array lies: a scan of text the loader found valid ----

std::size_t skip_blanks(std::string_view t, std::size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
    return i;
}

// From an opening quote to just past the closing one.
std::size_t skip_string(std::string_view t, std::size_t i) {
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\') ++i;
        else if (t[i] == '"') return i + 1;
    }
    return t.size();
}

std::size_t skip_value(std::string_view t, std::size_t i) {
    if (i >= t.size()) return t.size();
    if (t[i] == '"') return skip_string(t, i);
    if (t[i] != '{' && t[i] != '[') {
        while (i < t.size() && t[i] != ',' && t[i] != ']' && t[i] != '}' && skip_blanks(t, i) == i)
            ++i;
        return i;
    }
    std::size_t depth = 0;
    while (i < t.size()) {
        char c = t[i];
        if (c == '"') {
            i = skip_string(t, i);
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        else if ((c == '}' || c == ']') && --depth == 0) return i + 1;
        ++i;
    }
    return t.size();
}

// A key as the document would hold it: escapes are rare, so only then decoded.
bool is_events_key(std::string_view quoted) {
    std::string_view inner = quoted.substr(1, quoted.size() - 2);
    if (inner.find('\\') == std::string_view::npos) return inner == "events";
    Json decoded = Json::parse(quoted, nullptr, false);
    return decoded.is_string() && decoded.get_ref<const std::string&>() == "events";
}

// The elements of the array at `i` ('[') into `log`.
void take_elements(std::string_view t, std::size_t i, EventLog* log) {
    std::size_t first = skip_blanks(t, i + 1), end = first, at = first;
    while (at < t.size() && t[at] != ']') {
        log->starts.push_back(at - first);
        end = skip_value(t, at);
        at = skip_blanks(t, end);
        if (at < t.size() && t[at] == ',') at = skip_blanks(t, at + 1);
    }
    log->text.assign(t.substr(first, end - first));
    log->fileClose = at;
    log->inFile = log->starts.size();
}

// The top-level "events" array of a valid document into `log`.
void find_events(std::string_view t, EventLog* log) {
    std::size_t i = skip_blanks(t, 0);
    if (i >= t.size() || t[i] != '{') return;
    i = skip_blanks(t, i + 1);
    while (i < t.size() && t[i] == '"') {
        std::size_t keyEnd = skip_string(t, i);
        bool events = is_events_key(t.substr(i, keyEnd - i));
        i = skip_blanks(t, skip_blanks(t, keyEnd) + 1);  // past the colon
        if (events && i < t.size() && t[i] == '[') {
            log->present = true;
            take_elements(t, i, log);
            return;
        }
        i = skip_blanks(t, skip_value(t, i));
        if (i < t.size() && t[i] == ',') i = skip_blanks(t, i + 1);
    }
}

// The byte at which the nesting passes kMaxDepth, strings skipped.
std::size_t too_deep_at(const std::string& text) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Steps over the escaped character, so \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxDepth) return i;
        } else if (c == '}' || c == ']') {
            // Cannot drop below zero here: the parser has already accepted everything before the
            // bracket that went too deep.
            --depth;
        }
    }
    return text.size();
}

// The opening quote of the n-th key (1 for the first): the n-th string that a
// colon follows.
std::size_t key_at(const std::string& text, std::size_t n) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        std::size_t start = i;
        std::size_t end = skip_string(text, i);
        std::size_t next = text.find_first_not_of(" \t\r\n", end);
        if (next != std::string::npos && text[next] == ':' && --n == 0) return start;
        i = end - 1;
    }
    return text.size();
}

std::string place(const std::string& text, std::size_t p) {
    if (p > text.size()) p = text.size();
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < p; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(p - lineStart + 1) + ": ";
}

}  // namespace

std::string fault_excerpt(std::string_view text) { return excerpt(text, kExcerptBytes); }

bool json_load(const std::string& text, Json* doc, EventLog* events, std::string* fault) {
    Json fresh;
    Loader loader(fresh);
    if (Json::sax_parse(text, &loader)) {
        *doc = std::move(fresh);
        *events = EventLog{};
        if (loader.sawEvents()) find_events(text, events);
        return true;
    }
    if (loader.duplicate()) {
        *fault = place(text, key_at(text, loader.keysSeen())) + "duplicate key \"" +
                 fault_excerpt(*loader.duplicate()) + "\"";
    } else if (loader.tooDeep()) {
        *fault = place(text, too_deep_at(text)) + "nested deeper than " +
                 std::to_string(kMaxDepth) + " levels";
    } else {
        std::size_t p = loader.position();
        *fault = place(text, p > 0 ? p - 1 : 0) + loader.what();
    }
    return false;
}
