// libFuzzer target: any argument vector (the input split at its NUL bytes)
// joined into an argument string and split back must come out unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/argument_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args = {"taskherd"};
    std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= text.size() && size > 0) {
        std::size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::vector<std::string> back =
        split_arguments(join_arguments(static_cast<int>(argv.size()), argv.data()));
    if (back != std::vector<std::string>(args.begin() + 1, args.end())) std::abort();
    return 0;
}
