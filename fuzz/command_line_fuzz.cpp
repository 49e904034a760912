// libFuzzer target: any argument vector (the input split at its NUL bytes)
// through the command-line parser, then the result printed or rejected. Each
// argument lives in a heap block of its exact size, so reading past one is
// caught; the texts the result points to must lie inside the arguments.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "main/command_line.h"
#include "msg/messages.h"
#include "platform/backend.h"

namespace {

// The program name counts towards this limit, so at most 63 arguments come from the input and the
// rest of it is dropped.
constexpr std::size_t kMaxArguments = 64;

// Any value other than the width reads as 768. The bounds checked on cx and cy below repeat these
// two numbers, so change them together.
LONG screen_value(HWND, LONG which) { return which == SV_CXSCREEN ? 1024 : 768; }

const PlatformBackend kScreen = {.name = "fuzz", .winQuerySysValue = screen_value};

void check(bool holds) {
    if (!holds) std::abort();
}

bool start() {
    platform_set_backend(&kScreen);
    // Set before msg_init is handed the variable's name, so that the caller's own setting does not
    // carry into the run.
    setenv("TASKHERD_LANGUAGE", "eng", 1);
    MessageSetup setup{"taskh", "TASKHERD_LANGUAGE"};
    check(msg_init(&setup) == NO_ERROR);
    return true;
}

// A text of the result lies wholly inside one argument, terminator included.
void check_inside(const char* text, const std::vector<std::unique_ptr<char[]>>& args,
                  const std::vector<std::size_t>& sizes) {
    if (text == nullptr) return;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const char* begin = args[i].get();
        // The size counts the terminator, so an empty value still lies inside: "/X" takes 3 bytes
        // and its title points at offset 2, the NUL.
        if (text >= begin && text < begin + sizes[i]) {
            check(text + std::strlen(text) < begin + sizes[i]);
            return;
        }
    }
    check(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static local is initialised once per process, so the set-up runs ahead of the first parse
    // and is not repeated for later inputs.
    static bool started = start();
    (void)started;
    std::vector<std::unique_ptr<char[]>> args;
    std::vector<std::size_t> sizes;
    auto add = [&](const char* text, std::size_t length) {
        // The vector may move its pointers as it grows, but the blocks stay where they are. The
        // parser cuts and upper-cases arguments in place, which the const input would not allow.
        args.emplace_back(new char[length + 1]);
        std::memcpy(args.back().get(), text, length);
        args.back()[length] = '\0';
        sizes.push_back(length + 1);
    };
    add("taskherd", 8);
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    // Equality lets a last empty argument through: "a" and a NUL give "a" and then "", and an
    // empty input gives one empty argument.
    while (p <= end && args.size() < kMaxArguments) {
        const char* nul = static_cast<const char*>(std::memchr(p, '\0', end - p));
        const char* stop = nul != nullptr ? nul : end;
        add(p, stop - p);
        p = stop + 1;
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.get());
    argv.push_back(nullptr);

    CommandOptions o;
    APIRET rc = parse_command_line(static_cast<int>(args.size()), argv.data(), &o);
    check(rc == NO_ERROR || rc == ERROR_INVALID_PARAMETER);
    // A rejected line may leave the options half filled, so the rules below hold for accepted
    // lines only.
    if (rc != NO_ERROR) return 0;
    check_inside(o.title, args, sizes);
    check_inside(o.exeName, args, sizes);
    check_inside(o.appName, args, sizes);
    // action_row answers an unknown code with the List row, so comparing the codes catches an
    // action that has no row.
    check(action_row(o.action).code == o.action && o.taskListMode <= 2 && o.stateMode <= 2);
    check(o.action != Workspace || o.workspace >= 1);
    check(!o.json || o.action == List);
    check(!o.gone || o.action == Query || o.action == Close);
    check(!o.exeNameGiven || o.exeName != nullptr);
    check(!o.titleIsPattern || o.title != nullptr);
    // Reading a size is what limits it, through the backend set in start(). A negative size counts
    // as a huge unsigned value and becomes 1024 or 768.
    check(o.cx <= 1024 && o.cy <= 768);
    char line[256];
    // A null text is printed as "-" because %s needs a string, and a long one is cut to fit the
    // buffer.
    std::snprintf(line, sizeof line, "%u %u %d %u %u %d %d %u %u %u %s|%s", o.action,
                  static_cast<unsigned>(o.idKind), static_cast<int>(o.pid), o.hwnd, o.waitMs,
                  static_cast<int>(o.x), static_cast<int>(o.y), static_cast<ULONG>(o.cx),
                  static_cast<ULONG>(o.cy), o.taskListMode, o.title ? o.title : "-",
                  o.exeName ? o.exeName : "-");
    std::fputs(line, stdout);
    return 0;
}
