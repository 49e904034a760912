// Benchmark of the pattern engine against its peers on window titles: compile
// and search per title, the title search (one compile per pattern), search
// with a pattern compiled once, and the pathological patterns.
#include "urgx/regauto.h"
#include "urgx/regexp.h"
#include "urgx/title_search.h"
#include "urgx_hillclimb.h"
#include "urgx_worst_patterns.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#ifdef URGX_BENCH_POSIX
#include <regex.h>
#endif
#ifdef URGX_BENCH_PCRE2
// pcre2.h needs the code unit width before it is included: 8 makes names such as pcre2_compile
// stand for the functions that work on bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif
#ifdef URGX_BENCH_RE2
#include <re2/re2.h>
#endif

namespace {

// One pattern in each syntax. The titles hold no newline, so "$" means the
// same everywhere; glibc's leftmost-longest rule changes no yes-or-no answer.
struct Pattern {
    const char* urgx;
    const char* perl;  // PCRE2 and RE2
    const char* ere;   // glibc regcomp with REG_EXTENDED
    const char* ecma;  // std::regex
};

const std::vector<Pattern> patterns = {
    {"pro.* [Tt]itle", "pro.* [Tt]itle", "pro.* [Tt]itle", "pro.* [Tt]itle"},
    {"^Editor", "^Editor", "^Editor", "^Editor"},
    {"EPM$", "EPM$", "EPM$", "EPM$"},
    {"[Ff]irefox", "[Ff]irefox", "[Ff]irefox", "[Ff]irefox"},
    {"^(EPM|Editor) - ", "^(EPM|Editor) - ", "^(EPM|Editor) - ", "^(EPM|Editor) - "},
    {"\\.(c|h|cpp)$", "\\.(c|h|cpp)$", "\\.(c|h|cpp)$", "\\.(c|h|cpp)$"},
    {"[0-9]+ unread", "[0-9]+ unread", "[0-9]+ unread", "[0-9]+ unread"},
    {"C:\\\\", "C:\\\\", "C:\\\\", "C:\\\\"},
    {"Command|DOS", "Command|DOS", "Command|DOS", "Command|DOS"},
    {"WIN-OS/2", "WIN-OS/2", "WIN-OS/2", "WIN-OS/2"},
    {"^OS/2 Window$", "^OS/2 Window$", "^OS/2 Window$", "^OS/2 Window$"},
    {".*Mail.*Inbox", ".*Mail.*Inbox", ".*Mail.*Inbox", ".*Mail.*Inbox"},
};

// Window-list titles as a desktop shows them; none is longer than 63 bytes.
const std::vector<std::string> titles = {
    "OS/2 Window",
    "OS/2 Window 2",
    "DOS Window",
    "Command Prompt",
    "Desktop - Icon View",
    "WarpCenter",
    "Window List",
    "System Editor - Untitled",
    "EPM - c:\\src\\taskherd\\main.c",
    "Editor - C:\\CONFIG.SYS",
    "README.TXT - EPM",
    "PMMail/2 - Inbox (3 unread)",
    "Mozilla Firefox - Start Page",
    "firefox - Downloads",
    "Netscape Navigator - [Welcome to Netscape]",
    "File Commander/2 - [C:\\OS2\\]",
    "Drives - Drive C",
    "Seamless WIN-OS/2 Program Manager",
    "WIN-OS/2 Full Screen",
    "Pulse",
    "ZOC - Host 192.168.1.5 (connected)",
    "Lotus WordPro - report.lwp",
    "StarOffice 5.1 - [Document1]",
    "PM Patrol - Processes",
    "my program Title here",
    "Another program title",
    "Printer - HP LaserJet 4",
    "Help - Using the Desktop",
    "Shredder",
    "Templates",
    "Minimized Window Viewer",
    "Network - Server \\\\FILESRV - Shared Folders",
    // Linux desktops: UTF-8 titles.
    "Mozilla Firefox — Startseite",
    "~/src/taskherd : bash — Konsole",
    "Résumé.pdf — Dokumentbetrachter",
    "Ελληνικά.txt – gedit",
    "日本語の文書.txt - Mousepad",
    "user@host: ~/Téléchargements",
    "Posteingang (3 unread) — Thunderbird Mail",
    "main.c — taskherd — Visual Studio Code",
};

// The shape every engine here follows: a Compiled handle, then static compile(), search() and
// release(), which the benchmark templates call by name. Compiled holds raw pointers and is copied
// freely, so release() must be called exactly once for each compile().
struct Urgx {
    struct Compiled {
        regexp* prog;
    };
    // The one-argument regcomp and two-argument regexec are the pattern engine's own; the POSIX
    // functions of the same names take more arguments, so overload resolution keeps them apart.
    static Compiled compile(const Pattern& p) { return {regcomp(p.urgx)}; }
    static bool search(const Compiled& c, const std::string& title) {
        // A result of exactly 1 counts as a match; any other value reads as no.
        return regexec(c.prog, title.c_str()) == 1;
    }
    static void release(Compiled& c) { std::free(c.prog); }
};

// The title search's own path: the automaton, yes or no.
struct UrgxAutomaton {
    struct Compiled {
        regauto* automaton;
    };
    static Compiled compile(const Pattern& p) { return {regautobuild(p.urgx)}; }
    static bool search(const Compiled& c, const std::string& title) {
        return regautomatch(c.automaton, title.c_str()) == 1;
    }
    static void release(Compiled& c) { RegautoFree()(c.automaton); }
};

#ifdef URGX_BENCH_PCRE2
// The interpreter and the JIT share this code. The flag is a template argument, so the choice is
// made at compile time and adds no test to the timed loop.
template <bool jit>
struct Pcre2 {
    struct Compiled {
        pcre2_code* code;
        pcre2_match_data* data;
    };
    static Compiled compile(const Pattern& p) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.perl),
                                         PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
        if (jit) {
            // pcre2_jit_match() runs the machine code made here, so this step has to come before
            // any search with jit set. PCRE2_JIT_COMPLETE asks for code for full matches, not
            // partial ones.
            pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        }
        // One match block with room for one offset pair is made per pattern and reused for every
        // title, so allocating it is part of compiling, not of searching.
        return {code, pcre2_match_data_create(1, nullptr)};
    }
    static bool search(const Compiled& c, const std::string& title) {
        auto subject = reinterpret_cast<PCRE2_SPTR>(title.data());
        // The title goes in with its length, so no terminator is looked for. pcre2_jit_match()
        // goes straight to the machine code and skips the argument checks of pcre2_match(), which
        // interprets here because no JIT code was made for that variant.
        int rc = jit ? pcre2_jit_match(c.code, subject, title.size(), 0, 0, c.data, nullptr)
                     : pcre2_match(c.code, subject, title.size(), 0, 0, c.data, nullptr);
        // Negative codes stand for no match and also for errors such as a match limit reached;
        // both read as no.
        return rc >= 0;  // 0: matched, with more groups than the one-pair ovector holds
    }
    static void release(Compiled& c) {
        pcre2_match_data_free(c.data);
        pcre2_code_free(c.code);
    }
};
#endif

#ifdef URGX_BENCH_POSIX
struct Posix {
    struct Compiled {
        regex_t* re;
    };
    static Compiled compile(const Pattern& p) {
        // The regex_t lives on the heap so that copying a Compiled copies a pointer and leaves the
        // library's structure where it is.
        auto* re = new regex_t;
        // REG_EXTENDED makes |, + and bare parentheses operators. REG_NOSUB asks for yes or no
        // without group positions, which is why search() passes no match array.
        regcomp(re, p.ere, REG_EXTENDED | REG_NOSUB);
        return {re};
    }
    static bool search(const Compiled& c, const std::string& title) {
        // POSIX reports a match as 0, the reverse of the 1 that the pattern engine returns.
        return regexec(c.re, title.c_str(), 0, nullptr, 0) == 0;
    }
    static void release(Compiled& c) {
        // regfree() releases what regcomp() allocated inside the structure, so it must run before
        // the structure itself is deleted.
        regfree(c.re);
        delete c.re;
    }
};
#endif

struct StdRegex {
    struct Compiled {
        std::regex* re;
    };
    static Compiled compile(const Pattern& p) {
        // nosubs drops the recording of groups, as REG_NOSUB does for glibc, since only yes or no
        // is wanted.
        return {new std::regex(p.ecma, std::regex::ECMAScript | std::regex::nosubs)};
    }
    static bool search(const Compiled& c, const std::string& title) {
        // regex_search accepts a match anywhere in the title; regex_match would demand that the
        // pattern cover all of it.
        return std::regex_search(title, *c.re);
    }
    static void release(Compiled& c) { delete c.re; }
};

#ifdef URGX_BENCH_RE2
struct Re2 {
    struct Compiled {
        RE2* re;
    };
    // Quiet keeps RE2 from logging errors to stderr.
    static Compiled compile(const Pattern& p) { return {new RE2(p.perl, RE2::Quiet)}; }
    static bool search(const Compiled& c, const std::string& title) {
        // PartialMatch is the unanchored search; FullMatch would change the answers of patterns
        // such as [Ff]irefox.
        return RE2::PartialMatch(title, *c.re);
    }
    static void release(Compiled& c) { delete c.re; }
};
#endif

// The answers of every engine, pattern by pattern and title by title.
template <class Engine>
std::vector<bool> answers() {
    // The order is fixed, patterns outside and titles inside, so two engines can be compared entry
    // by entry. Counting from 0, pattern 1 (^Editor) on title 9 (the CONFIG.SYS editor) is entry 1
    // * 40 + 9 = 49.
    std::vector<bool> found;
    for (const Pattern& p : patterns) {
        auto compiled = Engine::compile(p);
        for (const std::string& title : titles) {
            found.push_back(Engine::search(compiled, title));
        }
        Engine::release(compiled);
    }
    return found;
}

// A peer that answers differently would be measured on different work.
template <class Engine>
bool agreesWithUrgx(benchmark::State& state) {
    // This runs before the caller's timed loop, so the 2 * 480 searches do not count in the
    // result. For Urgx itself the comparison is of the engine with itself.
    if (answers<Engine>() == answers<Urgx>()) {
        return true;
    }
    // This marks the run as failed; the caller must then return without entering its loop.
    state.SkipWithError("the engines disagree on the titles");
    return false;
}

// The compile sits in the innermost loop, so one iteration makes and releases 480 compiled
// patterns. This is the cost when nothing is kept between titles.
template <class Engine>
void compileAndSearch(benchmark::State& state) {
    if (!agreesWithUrgx<Engine>(state)) {
        return;
    }
    for (auto _ : state) {
        for (const Pattern& p : patterns) {
            for (const std::string& title : titles) {
                auto compiled = Engine::compile(p);
                // DoNotOptimize makes the answer count as used, so the compiler cannot drop the
                // search.
                benchmark::DoNotOptimize(Engine::search(compiled, title));
                Engine::release(compiled);
            }
        }
    }
    // One item is one title searched for one pattern, so the items per second of the different
    // benchmarks can be compared directly: 10 iterations give 4,800 items.
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * patterns.size() * titles.size()));
}

template <class Engine>
void searchCompiled(benchmark::State& state) {
    if (!agreesWithUrgx<Engine>(state)) {
        return;
    }
    // All patterns are compiled before the timed loop and released after it, which leaves the bare
    // search in the measurement.
    std::vector<typename Engine::Compiled> compiled;
    for (const Pattern& p : patterns) {
        compiled.push_back(Engine::compile(p));
    }
    for (auto _ : state) {
        for (const auto& c : compiled) {
            for (const std::string& title : titles) {
                benchmark::DoNotOptimize(Engine::search(c, title));
            }
        }
    }
    for (auto& c : compiled) {
        Engine::release(c);
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * patterns.size() * titles.size()));
}

// The worst case: a pattern that backtracks exponentially on a full-length
// title. std::regex is left out: it does not come back from this one.
template <class Engine>
void worstCase(benchmark::State& state) {
    // There is no agreement check here, and no item count: one iteration is a single search.
    const Pattern explosive = {"(a|aa)*(b|c)", "(a|aa)*(b|c)", "(a|aa)*(b|c)", "(a|aa)*(b|c)"};
    // Without a b or c in the title every attempt fails, and a plain backtracker tries each way to
    // split the run into a and aa. Three a's split in 3 ways (a a a, a aa, aa a), 63 in about 10.6
    // trillion.
    std::string title(63, 'a');
    auto compiled = Engine::compile(explosive);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Engine::search(compiled, title));
    }
    Engine::release(compiled);
}

// What the title search does per title: the pattern is compiled for the
// first title and kept for the others.
void titleSearch(benchmark::State& state) {
    // regex_search takes the pattern as text on each call. The pattern loop must stay outside: the
    // same pattern then comes 40 times in a row, while swapped loops would bring a different one
    // on each call.
    for (auto _ : state) {
        for (const Pattern& p : patterns) {
            for (const std::string& title : titles) {
                benchmark::DoNotOptimize(regex_search(p.urgx, title.c_str()));
            }
        }
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * patterns.size() * titles.size()));
}

void pathological(benchmark::State& state, const Pathological& p) {
    regexp* prog = regcomp(p.pattern.c_str());
    // A null program means that the pattern was refused. Returning before the loop leaves the
    // benchmark reported as an error, with nothing to free.
    if (prog == nullptr) {
        state.SkipWithError("the pattern does not compile");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(regexec(prog, p.title.c_str()));
    }
    std::free(prog);
}

void pathologicalAutomaton(benchmark::State& state, const Pathological& p) {
    // The smart pointer releases the automaton on both ways out, after the error and after the
    // loop.
    RegautoPtr automaton(regautobuild(p.pattern.c_str()));
    if (automaton == nullptr) {
        state.SkipWithError("the pattern does not compile");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(regautomatch(automaton.get(), p.title.c_str()));
    }
}

// Compiling and freeing are inside the loop, so the difference from the Pathological benchmark of
// the same name is about what they cost.
void pathologicalCompiled(benchmark::State& state, const Pathological& p) {
    for (auto _ : state) {
        regexp* prog = regcomp(p.pattern.c_str());
        benchmark::DoNotOptimize(regexec(prog, p.title.c_str()));
        std::free(prog);
    }
}

// Names are group/engine, so --benchmark_filter can pick a group or an engine. The filter is a
// regular expression that matches anywhere: Search/ also takes CompileSearch/ and TitleSearch/,
// while ^Search/ takes the one group.
BENCHMARK(compileAndSearch<Urgx>)->Name("CompileSearch/urgx");
BENCHMARK(titleSearch)->Name("TitleSearch/urgx");
BENCHMARK(searchCompiled<Urgx>)->Name("Search/urgx");
BENCHMARK(worstCase<Urgx>)->Name("WorstCase/urgx")->Unit(benchmark::kMicrosecond);
BENCHMARK(compileAndSearch<UrgxAutomaton>)->Name("CompileSearch/urgx-automaton");
BENCHMARK(searchCompiled<UrgxAutomaton>)->Name("Search/urgx-automaton");
BENCHMARK(worstCase<UrgxAutomaton>)
    ->Name("WorstCase/urgx-automaton")
    ->Unit(benchmark::kMicrosecond);
#ifdef URGX_BENCH_PCRE2
BENCHMARK(compileAndSearch<Pcre2<false>>)->Name("CompileSearch/pcre2");
BENCHMARK(compileAndSearch<Pcre2<true>>)->Name("CompileSearch/pcre2-jit");
BENCHMARK(searchCompiled<Pcre2<false>>)->Name("Search/pcre2");
BENCHMARK(searchCompiled<Pcre2<true>>)->Name("Search/pcre2-jit");
BENCHMARK(worstCase<Pcre2<false>>)->Name("WorstCase/pcre2")->Unit(benchmark::kMillisecond);
BENCHMARK(worstCase<Pcre2<true>>)->Name("WorstCase/pcre2-jit")->Unit(benchmark::kMillisecond);
#endif
#ifdef URGX_BENCH_POSIX
BENCHMARK(compileAndSearch<Posix>)->Name("CompileSearch/glibc");
BENCHMARK(searchCompiled<Posix>)->Name("Search/glibc");
BENCHMARK(worstCase<Posix>)->Name("WorstCase/glibc")->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(compileAndSearch<StdRegex>)->Name("CompileSearch/std-regex");
BENCHMARK(searchCompiled<StdRegex>)->Name("Search/std-regex");
#ifdef URGX_BENCH_RE2
BENCHMARK(compileAndSearch<Re2>)->Name("CompileSearch/re2");
BENCHMARK(searchCompiled<Re2>)->Name("Search/re2");
BENCHMARK(worstCase<Re2>)->Name("WorstCase/re2")->Unit(benchmark::kMillisecond);
#endif

}  // namespace

// The slowest title searches the hill-climb finds, for patterns up to 1,000
// bytes and up to the size limit: URGX_CLIMB_STEPS steps each (100,000
// unless set; 0 leaves the climb out).
std::vector<Pathological> climbed() {
    long steps = 100000;
    // atol gives 0 for text that does not start with a number, so such a value leaves the climb
    // out, as a negative one does.
    if (const char* env = std::getenv("URGX_CLIMB_STEPS")) {
        steps = std::atol(env);
    }
    std::vector<Pathological> found;
    if (steps <= 0) {
        return found;
    }
    // The second bound is above the engine's own program limit, so there it is mostly the compile
    // that decides which patterns are too large.
    for (std::size_t maxbytes : {std::size_t{1000}, std::size_t{40000}}) {
        std::vector<std::string> seeds;
        for (const Pathological& p : pathologicalSet()) {
            // A seed over the bound would be passed over by the climb anyway. The 5,400 dot-stars,
            // 10,804 bytes long, thus seed the second climb but not the first.
            if (p.pattern.size() <= maxbytes) {
                seeds.push_back(p.pattern);
            }
        }
        // The fixed seed repeats the same dice, but what is kept depends on measured times, so two
        // runs may still end on different patterns.
        ClimbResult worst = climbSlowest(seeds, maxbytes, steps, 20270102);
        std::string name = maxbytes == 1000 ? "up-to-1000-bytes" : "up-to-the-limit";
        // The report goes to stderr to stay out of the benchmark results on stdout, and shows at
        // most 120 bytes of a pattern that may have thousands.
        std::fprintf(stderr,
                     "hill-climb %s: %ld steps, slowest %.0f ns on a %zu-byte pattern: %s\n",
                     name.c_str(), worst.steps, worst.nanoseconds, worst.pattern.size(),
                     worst.pattern.substr(0, 120).c_str());
        found.push_back({name, worst.pattern, worst.title});
    }
    return found;
}

int main(int argc, char** argv) {
    // The climb runs here, before the command line is read, so a benchmark filter does not spare
    // its time; URGX_CLIMB_STEPS=0 does.
    for (const Pathological& p : climbed()) {
        // The library keeps its own copies of the name and of p. It has to, since both are gone by
        // the time the benchmarks run.
        benchmark::RegisterBenchmark(("HillClimb/" + p.name).c_str(), pathologicalAutomaton, p)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const Pathological& p : pathologicalSet()) {
        benchmark::RegisterBenchmark(("Pathological/" + p.name).c_str(), pathological, p)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("PathologicalAutomaton/" + p.name).c_str(),
                                     pathologicalAutomaton, p)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("PathologicalCompile/" + p.name).c_str(),
                                     pathologicalCompiled, p)
            ->Unit(benchmark::kMicrosecond);
    }
    // Initialize removes the flags it knows from argv, so whatever is left for the next call is an
    // unknown argument and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
