// Reads and parses a system file once, as a process of its own: the yardstick
// for the tool's own runs on the same file.
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str()).is_object() ? 0 : 1;
}
