// Normalising the /Exename value before it is compared with module paths.
#include "main/exe_path.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "main/command_line.h"

namespace {

bool from_current_directory(std::string_view name) {
    return name == "." || name == ".." || name.starts_with("./") || name.starts_with("../");
}

// The current directory, spelled as the upper-cased names are.
std::string current_directory() {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    if (ec) return {};
    upcase_in_place(cwd.data());
    return cwd;
}

}  // namespace

std::string normal_exe_name(const char* name) {
    std::string_view given(name);
    if (given.find('/') == std::string_view::npos) return std::string(given);
    std::string whole(given);
    if (from_current_directory(given)) whole = current_directory() + "/" + whole;
    bool absolute = whole.starts_with('/');
    std::vector<std::string_view> parts;
    std::string_view rest(whole);
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part == "..") {
            // Above the root is the root.
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(part);
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    return out;
}
