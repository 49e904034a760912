// The hill-climb: each step mutates the slowest pattern and title so far
// (or, now and then, starts from a fresh random pattern) and keeps the
// result when its search is slower.
#include "urgx_hillclimb.h"

#include "urgx/regauto.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace {

// Pieces that make automata large or busy: optional and repeated atoms,
// anchors, sets, groups and alternatives.
const char* const tokens[] = {
    "a",  "b",  ".",    "[ab]",        "[^b]",     "a*",    "a?",     "a+",    ".*",     ".?",
    "$?", "^?", "$",    "^",           "|",        "(",     ")",      "(a|b)", "(a|aa)", ")*",
    ")+", ")?", "(a*)", "[\x80-\xFF]", "\xC3\xA9", "(.|a)", "(a$?)*", "b?",
};

// Every choice draws from the one generator, so adding or reordering a draw changes all candidates
// after it for the same seed.
struct Climber {
    std::mt19937 dice;
    std::size_t maxbytes;

    // Gives 0 to n - 1. n must be at least 1, because 0 - 1 wraps around to the largest size.
    std::size_t below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(dice);
    }
    const char* token() { return tokens[below(std::size(tokens))]; }

    std::string randomPattern() {
        std::string text;
        // Two draws, one inside the other: the first picks a ceiling of 1 to 400, the second a
        // length up to it, so short patterns come up more often.
        std::size_t length = 1 + below(std::min<std::size_t>(maxbytes, 1 + below(400)));
        while (text.size() < length) {
            text += token();
        }
        // The last token may overshoot the bound. The cut can split a group or a set; consider()
        // drops what does not compile.
        return text.substr(0, maxbytes);
    }

    std::string randomTitle() {
        std::string title(63, 'a');
        if (below(2) == 0) {
            for (char& c : title) {
                c = "ab.$c\xC3"[below(6)];
            }
        }
        return title;
    }

    std::string mutatePattern(std::string text) {
        // The position may be one past the end, which appends. Erasing and replacing need an
        // existing byte and so clamp it to the last one.
        std::size_t at = text.empty() ? 0 : below(text.size() + 1);
        switch (below(5)) {
            case 0: text.insert(at, token()); break;
            case 1:
                if (!text.empty()) {
                    text.erase(std::min(at, text.size() - 1), 1 + below(8));
                }
                break;
            case 2: {
                // Doubles a stretch: the way to patterns near the size limit.
                std::size_t from = text.empty() ? 0 : below(text.size());
                // The inner max keeps below() from getting 0 on an empty text. With "abcd", from
                // 1, length 3 and at 4, the result is "abcdbcd".
                std::size_t length = 1 + below(std::max<std::size_t>(1, text.size() - from));
                text.insert(at, text.substr(from, length));
                break;
            }
            case 3:
                if (!text.empty()) {
                    text.replace(std::min(at, text.size() - 1), 1, token());
                }
                break;
            default:
                // The group opens at the chosen position but closes at the end, so the whole tail
                // is repeated: "ab" at 1 with token . and * becomes "a(.b)*".
                text.insert(at, std::string("(") + token());
                text += ")";
                text += "*+?"[below(3)];
                break;
        }
        return text.size() > maxbytes ? text.substr(0, maxbytes) : text;
    }

    std::string mutateTitle(std::string title) {
        // Replaces one byte, so the title keeps its 63 bytes; it must not be empty.
        title[below(title.size())] = "ab.$c\xC3\xA9x"[below(8)];
        return title;
    }
};

// The best of three timed runs of a few searches, per search.
double timeSearch(const regauto* automaton, const std::string& title) {
    using Clock = std::chrono::steady_clock;
    // Interruptions can only add time, so the smallest run is the closest to the real cost.
    double best = 1e18;
    for (int run = 0; run < 3; run++) {
        auto begin = Clock::now();
        for (int i = 0; i < 4; i++) {
            benchmark::DoNotOptimize(regautomatch(automaton, title.c_str()));
        }
        best = std::min(best,
                        std::chrono::duration<double, std::nano>(Clock::now() - begin).count() / 4);
    }
    return best;
}

}  // namespace

ClimbResult climbSlowest(const std::vector<std::string>& seeds, std::size_t maxbytes, long steps,
                         unsigned seed) {
    Climber climber{std::mt19937(seed), maxbytes};
    // The time of -1 lets the first candidate that compiles win, whatever it takes.
    ClimbResult worst{"", std::string(63, 'a'), -1, steps};
    auto consider = [&](const std::string& pattern, const std::string& title) {
        if (pattern.size() > maxbytes) {
            return;
        }
        RegautoPtr automaton(regautobuild(pattern.c_str()));
        if (automaton == nullptr) {
            return;
        }
        double ns = timeSearch(automaton.get(), title);
        if (ns > worst.nanoseconds) {
            worst = {pattern, title, ns, steps};
        }
    };
    // The seeds are timed first, so the climb sets out from the slowest of them.
    for (const std::string& s : seeds) {
        consider(s, std::string(63, 'a'));
    }
    for (long step = 0; step < steps; step++) {
        // One step in 20 starts afresh, to get away from a local peak. Of the others a quarter
        // change the title and the rest the pattern. Rejected candidates use up a step too.
        if (climber.below(20) == 0) {
            consider(climber.randomPattern(), climber.randomTitle());
        } else if (climber.below(4) == 0) {
            consider(worst.pattern, climber.mutateTitle(worst.title));
        } else {
            consider(climber.mutatePattern(worst.pattern), worst.title);
        }
    }
    // The winner measured again, so that one lucky slow run does not stand.
    RegautoPtr automaton(regautobuild(worst.pattern.c_str()));
    // The old reading is dropped, and the minimum of 20 new timings may come out below the time
    // that won.
    worst.nanoseconds = 1e18;
    for (int again = 0; again < 20; again++) {
        worst.nanoseconds = std::min(worst.nanoseconds, timeSearch(automaton.get(), worst.title));
    }
    return worst;
}
