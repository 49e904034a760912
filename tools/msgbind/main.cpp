// msgbind: binds catalogue sources into one C++ source for the program and,
// with --names, writes the header of the messages' names.
// Usage: msgbind [--names NAMES.h] OUTPUT.cpp SOURCE.txt...
#include <strings.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "catalogue_source.h"
#include "emit_source.h"
#include "message_names.h"

namespace {

// Binary mode keeps CR and LF bytes as they are on disk. An empty file is no failure: it gives
// empty content and true.
bool read_file(const char* path, std::string* content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool write_file(const char* path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Closing flushes what is still buffered, so a full disk may show only here; testing fail()
    // before the close could miss it.
    out.close();
    return !out.fail();
}

// Writes `content` to `path`, or says why not and leaves nothing behind.
bool write_output(const char* path, const std::string& content) {
    if (write_file(path, content)) return true;
    std::fprintf(stderr, "msgbind: %s: cannot be written\n", path);
    std::remove(path);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const char* namesPath = nullptr;
    if (argc > 2 && std::string_view(argv[1]) == "--names") {
        namesPath = argv[2];
        // After the shift argv[1] is the output and argv[2] the first source, with or without the
        // option. For "msgbind --names N.h O.cpp a.txt" argc goes from 5 to 3. argv[0] is then
        // N.h, no longer the program's name.
        argv += 2;
        argc -= 2;
    }
    // Status 2 means wrong usage; 1 means a file or its content failed.
    if (argc < 3) {
        std::fputs("usage: msgbind [--names NAMES.h] OUTPUT.cpp SOURCE.txt...\n", stderr);
        return 2;
    }
    std::vector<SourceCatalogue> catalogues;
    for (int i = 2; i < argc; ++i) {
        std::string content;
        if (!read_file(argv[i], &content)) {
            std::fprintf(stderr, "msgbind: %s: cannot be read\n", argv[i]);
            return 1;
        }
        SourceCatalogue catalogue;
        std::string error;
        if (!parse_catalogue_source(argv[i], content, &catalogue, &error)) {
            std::fprintf(stderr, "msgbind: %s\n", error.c_str());
            return 1;
        }
        // Names differing only in ASCII case count as the same catalogue, so A.TXT clashes with
        // a.txt.
        for (const SourceCatalogue& bound : catalogues) {
            if (strcasecmp(bound.fileName.c_str(), catalogue.fileName.c_str()) == 0) {
                std::fprintf(stderr, "msgbind: %s: catalogue %s is bound twice\n", argv[i],
                             catalogue.fileName.c_str());
                return 1;
            }
        }
        catalogues.push_back(std::move(catalogue));
    }
    std::string names;
    std::string error;
    // Built before anything is written, so a conflict between names leaves both output files
    // untouched.
    if (namesPath != nullptr && !emit_message_names(catalogues, &names, &error)) {
        std::fprintf(stderr, "msgbind: %s\n", error.c_str());
        return 1;
    }
    if (!write_output(argv[1], emit_catalogue_source(catalogues))) return 1;
    if (namesPath != nullptr && !write_output(namesPath, names)) return 1;
    return 0;
}
