// Numbers read from command-line values, kept within their 32-bit fields.
#include "main/number_text.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

// Values are worked out in 64 bits and then clamped, so a number too large for its field ends at
// the limit instead of wrapping. The two convert functions set the value even when they return
// false for trailing characters.
constexpr long long kLongMin = INT32_MIN;
constexpr long long kLongMax = INT32_MAX;
constexpr unsigned long long kUlongMax = UINT32_MAX;

LONG saturate(long long v) {
    if (v < kLongMin) return INT32_MIN;
    if (v > kLongMax) return INT32_MAX;
    return static_cast<LONG>(v);
}

// The cast matters because isspace is undefined for negative char values.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

LONG decimal_piece(const char* text) {
    while (is_blank(*text)) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long long magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Digits past the limit are skipped, not added, so a long run cannot overflow 64 bits; the
        // magnitude is already large enough to saturate.
        if (magnitude <= kLongMax + 1) magnitude = magnitude * 10 + (*text - '0');
    }
    return saturate(negative ? -magnitude : magnitude);
}

bool convert_signed(const char* text, LONG* value) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 0);
    *value = saturate(v);
    return *end == '\0';
}

bool convert_unsigned(const char* text, ULONG* value) {
    char* end = nullptr;
    errno = 0;
    // For "-1" this gives 2^64 - 1; its magnitude is 1, and the result is 4294967295.
    unsigned long long v = std::strtoull(text, &end, 0);
    const char* p = text;
    while (is_blank(*p)) ++p;
    if (errno == ERANGE) {
        *value = UINT32_MAX;
    } else if (*p == '-') {
        // A negative text is negated in unsigned arithmetic, as the 32-bit
        // conversion does; a magnitude beyond 32 bits saturates.
        unsigned long long magnitude = 0 - v;
        *value = magnitude > kUlongMax ? UINT32_MAX : static_cast<ULONG>(0 - magnitude);
    } else {
        *value = v > kUlongMax ? UINT32_MAX : static_cast<ULONG>(v);
    }
    return *end == '\0';
}

ULONG wait_seconds_to_ms(LONG seconds) {
    if (seconds <= 0) return 0;
    long long ms = static_cast<long long>(seconds) * 1000;
    // 4294967 seconds still fit, as 4294967000 ms; 4294968 give 4294967295.
    return ms > static_cast<long long>(kUlongMax) ? UINT32_MAX : static_cast<ULONG>(ms);
}
