// libFuzzer target: compiles the input's pattern, searches its subject and checks what comes back.
#include "urgx/regauto.h"
#include "urgx/regexp.h"
#include "urgx/regrun.h"
#include "urgx/title_search.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

using Spans = std::array<std::pair<const char*, const char*>, REGNSUB>;

Spans spansOf(const regexp* prog) {
    Spans spans;
    for (int i = 0; i < REGNSUB; i++) {
        spans[i] = {prog->subbeg[i], prog->subend[i]};
    }
    return spans;
}

// Every entry is null or lies inside the subject, each group's end not before its start.
void checkSpans(const regexp* prog, const char* subject) {
    const char* last = subject + std::strlen(subject);
    for (int i = 0; i < REGNSUB; i++) {
        const char* beg = prog->subbeg[i];
        const char* end = prog->subend[i];
        check((beg == nullptr) == (end == nullptr));
        if (beg != nullptr) {
            check(subject <= beg && beg <= end && end <= last);
        }
    }
    check(prog->subbeg[0] != nullptr);
}

// The hints may only skip starts where no match begins.
void checkHints(const regexp* prog, const char* subject) {
    const char* beg = prog->subbeg[0];
    if (prog->firstch != 0) {
        check(static_cast<unsigned char>(*beg) == prog->firstch);
    }
    if (prog->anchored != 0) {
        check(beg == subject);
    }
    if (prog->mustlit != nullptr) {
        std::string matched(beg, prog->subend[0]);
        check(matched.find(prog->mustlit) != std::string::npos);
        check(std::strlen(prog->mustlit) == static_cast<std::size_t>(prog->mustlen));
    }
}

// The memo and the succeeds rows from the first failure change no answer.
void checkMemoStarts(regexp* prog, const char* subject, int matched, const char* error) {
    Spans expected = spansOf(prog);
    for (long succafter : {0L, -1L}) {
        const char* again = nullptr;
        int rematched = regexec_run(prog, subject, 0, succafter, &again);
        if (error == nullptr && again == nullptr) {
            check(rematched == matched);
            check(matched == 0 || spansOf(prog) == expected);
        }
    }
}

}  // namespace

// Input: the pattern, a NUL, then the subject (up to any further NUL).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t cut = input.find('\0');
    std::string pattern = input.substr(0, cut);
    std::string subject = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    subject = subject.substr(0, subject.find('\0'));

    const char* error = nullptr;
    regexp* prog = regcomp_report(pattern.c_str(), &error);
    check((prog == nullptr) == (error != nullptr));
    check(regex_validate(pattern.c_str()) == (prog != nullptr));
    if (prog == nullptr) {
        return 0;
    }
    int matched = regexec_report(prog, subject.c_str(), &error);
    // A title never makes the search give up.
    check(subject.size() > 63 || error == nullptr);
    if (matched == 1) {
        checkSpans(prog, subject.c_str());
        checkHints(prog, subject.c_str());
    }
    checkMemoStarts(prog, subject.c_str(), matched, error);
    // The automaton gives the walk's yes or no, and the title search is the automaton.
    RegautoPtr automaton(regautobuild(pattern.c_str()));
    check(automaton != nullptr);
    int ran = regautomatch(automaton.get(), subject.c_str());
    check(regex_search(pattern.c_str(), subject.c_str()) == (ran == 1 ? 0u : 2u));
    if (error == nullptr) {
        check(ran == matched);
    }
    std::free(prog);
    return 0;
}
