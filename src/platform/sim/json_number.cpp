// Reading the numbers of the system file: JSON numbers and number strings.
#include <limits>

#include "platform/sim/sim_json.h"

namespace {

// Turns JSON values into range-checked 64-bit integers and reads optional fields with a fallback.
// json_integer takes a JSON number as it is and sends a string through parse_number_text; both
// then meet the same range test. The codes are 0 for success, 1 for no number and 2 for out of
// range, and the output is written only on 0, which json_field relies on to keep its fallback.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// "123", "-5", "0x1a2b": parsed with overflow checks, since the text comes
// from outside.
int parse_number_text(const std::string& text, std::int64_t* out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    int base = 10;
    // Needs a character after the prefix: a bare "0x" stays in base 10, where 'x' counts as 99 and
    // the result is 1.
    if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size()) return 1;
    std::uint64_t value = 0;
    bool tooBig = false;
    for (; i < text.size(); ++i) {
        int d = digit_value(text[i]);
        if (d >= base) return 1;
        // Tests before multiplying, so the product cannot wrap. The loop runs on after an
        // overflow, so a bad character later in the text still gives 1, not 2.
        if (value > (std::numeric_limits<std::uint64_t>::max() - d) / base) tooBig = true;
        if (!tooBig) value = value * base + d;
    }
    constexpr std::uint64_t limit = std::numeric_limits<std::int64_t>::max();
    if (tooBig || value > limit) return 2;
    *out = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    return 0;
}

}  // namespace

int json_integer(const Json& value, std::int64_t lo, std::int64_t hi, std::int64_t* out) {
    std::int64_t v = 0;
    // Comes before is_number_integer, which is also true for unsigned values and would let one
    // above the signed maximum through.
    if (value.is_number_unsigned()) {
        std::uint64_t u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return 2;
        v = static_cast<std::int64_t>(u);
    } else if (value.is_number_integer()) {
        v = value.get<std::int64_t>();
    } else if (value.is_string()) {
        int rc = parse_number_text(value.get_ref<const std::string&>(), &v);
        if (rc != 0) return rc;
    } else {
        return 1;
    }
    if (v < lo || v > hi) return 2;
    *out = v;
    return 0;
}

std::int64_t json_field(const Json& object, const char* key, std::int64_t fallback) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    std::int64_t v = fallback;
    json_integer(*it, std::numeric_limits<std::int64_t>::min(),
                 std::numeric_limits<std::int64_t>::max(), &v);
    return v;
}

std::string json_text(const Json& object, const char* key, const char* fallback) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

bool json_flag(const Json& object, const char* key, bool fallback) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return fallback;
    return it->get<bool>();
}
