// The patterns that make a plain backtracker explode, recurse deep or scan
// long sets, each with the 63-byte title it is searched on: the pattern
// benchmark times their searches, the command benchmark whole commands.
#pragma once

#include "urgx/regexp.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct RegexpFree {
    void operator()(regexp* prog) const { std::free(prog); }
};
using RegexpPtr = std::unique_ptr<regexp, RegexpFree>;

inline std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; i++) {
        text += piece;
    }
    return text;
}

// Patterns that make a plain backtracker explode, recurse deep or scan long
// sets, each on a title of 63 bytes: up to 1,000 pattern bytes first, then
// programs near the 32,766-byte limit.
struct Pathological {
    std::string name;
    std::string pattern;
    std::string title;
};

// The pattern of make(n) for the largest n whose program stays within the limit.
template <class Make>
inline std::string largest(Make make) {
    int n = 1;
    while (RegexpPtr(regcomp(make(2 * n).c_str())) != nullptr) {
        n *= 2;
    }
    for (int step = n / 2; step > 0; step /= 2) {
        if (RegexpPtr(regcomp(make(n + step).c_str())) != nullptr) {
            n += step;
        }
    }
    return make(n);
}

// n literals of 61 a's and two other letters, each a different pair.
inline std::string distinctLiterals(int n) {
    std::string text;
    for (int i = 0; i < n; i++) {
        text += std::string(61, 'a') + static_cast<char>('b' + i / 25) +
                static_cast<char>('b' + i % 25) + "|";
    }
    return text;
}

inline std::vector<Pathological> pathologicalSet() {
    const std::string as(63, 'a');
    const std::string asc = std::string(62, 'a') + "c";  // holds the required literal c
    const std::string ascii = "Program 7 - Mozilla Firefox - PMMail/2 - Inbox (3 unread) - EPM";
    const std::string utf8 =
        std::string("Café – Résumé.odt — LibreOffice Writer ▸ Ελληνικά ✓").substr(0, 63);
    std::string alternatives = "(a";
    for (int i = 0; i < 3900; i++) {
        alternatives += "|a";
    }
    return {
        {"a-or-b-star-c-or-493-dollar-options", "(a|b)*c|(a" + repeated("$?", 493) + ")*$", as},
        {"limit-a-or-b-star-c-or-dollar-options",
         largest([](int n) { return "(a|b)*c|(a" + repeated("$?", n) + ")*$"; }), as},
        {"literal-alternatives-11k", "(" + repeated(std::string(60, 'a') + "|", 180) + "b)*c", asc},
        {"literal-alternatives-18k", "(" + repeated(std::string(60, 'a') + "|", 295) + "b)*c", asc},
        {"limit-literal-alternatives",
         largest([](int n) { return "(" + repeated(std::string(63, 'a') + "|", n) + "b)*c"; }),
         asc},
        {"limit-distinct-literal-alternatives",
         largest([](int n) { return "(" + distinctLiterals(n) + "b)*c"; }), asc},
        {"utf8-dot-stars-1000", repeated(".*\xC3\xA9", 120) + "[\x80-\xBF]x", utf8},
        {"plus-plus-colon-or-firefox", "(.+)+:|Firefox", ascii},
        {"a-or-aa-star-c-or-a", "(a|aa)*c|a", as},
        {"a-plus-plus-b-or-a", "(a+)+b|a", as},
        {"ab-and-92-b-stars-plus", "(ab*" + repeated("b*", 92) + ")+", as},
        {"three-stars-high-ranges-773", ".*.*.*[" + repeated("\x80-\xFF", 255) + "]", ascii},
        {"a-or-aa-star-b-or-c", "(a|aa)*(b|c)", as},
        {"nine-nested-plus", "(((((((((a+)+)+)+)+)+)+)+)+)+[bc]", as},
        {"x-plus-x-plus-plus", "(x+x+)+y", std::string(61, 'x') + "zy"},
        {"twelve-stars-set", repeated(".*", 12) + "[xy]", as},
        {"set-254-plus-plus", "([\x02-\xFF]+)+[\x01]", as},
        {"set-254-three-stars", "[\x02-\xFF]*[\x02-\xFF]*[\x02-\xFF]*[\x01]", as},
        {"a-b-ab-star-set", "(a|b|ab)*[cd]", repeated("ab", 31) + "x"},
        {"dot-star-a-plus-x", "(.*a)+x", "x" + std::string(62, 'a')},
        {"dot-stars-set-1000", repeated(".*", 496) + "[xy]", as},
        {"groups-and-options-1000", repeated("(a|b?)", 9) + repeated("a?b?", 230) + "[xy]", as},
        {"limit-3900-alternatives", alternatives + ")*[bc]", as},
        {"limit-5400-dot-stars", repeated(".*", 5400) + "[bc]", as},
        {"limit-3999-a-stars", repeated("a*", 3999) + "[bc]", as},
        {"limit-2300-options", repeated("a?", 2300) + "a*[bc]", as},
        {"limit-2000-options-in-star", "(" + repeated("a?", 2000) + ".)*[bc]", as},
        {"limit-5457-dot-stars-b", repeated(".*", 5457) + "b", std::string(62, 'a') + "b"},
        {"limit-dot-star-option-pairs-b", largest([](int n) { return repeated(".*a?", n) + "b"; }),
         std::string(62, 'a') + "b"},
        {"limit-groups-3500-set-stars", repeated("(a|b)", 9) + repeated("[ab]*", 3500) + "c", as},
        {"limit-set-stars-254", repeated("[\x02-\xFF]*", 120) + "[\x01]", as},
    };
}
