// Help screens, the List heading and rows, and the session-type names.
#include "main/help_and_listing.h"

#include <cstdio>
#include <cstring>

#include "main/window_list.h"
#include "msg/language.h"
#include "msg/messages.h"

namespace {

constexpr const char* kTitleLine =
    "TASKHERD V" TASKHERD_VERSION " - (C) 2026 the taskherd developers";

struct SessionTypeNames {
    char buffer[256];
    ULONG count;
    bool loaded;
};

// Filled once per process from MSG_SESSION_TYPES (MSG_SESSION_TYPES_ECS on
// eComStation).
SessionTypeNames names;

bool load_session_type_names() {
    constexpr ULONG kLimit = 254;
    ULONG number = is_ecs_system() ? MSG_SESSION_TYPES_ECS : MSG_SESSION_TYPES;
    if (msg_get(number, names.buffer, kLimit) != NO_ERROR) return false;
    names.buffer[kLimit] = '\0';
    std::size_t length = std::strlen(names.buffer);
    if (length == 0 || names.buffer[length - 1] != ';') names.buffer[length++] = ';';
    names.buffer[length] = '\0';
    names.count = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (names.buffer[i] == ';') {
            names.buffer[i] = '\0';
            ++names.count;
        }
    }
    names.loaded = true;
    return true;
}

}  // namespace

APIRET show_help(int screen) {
    msg_print(MSG_HELP_SYNTAX, NO_ERROR, kTitleLine, kProgramName);
    msg_print(screen == 1 ? MSG_HELP_ACTIONS : MSG_HELP_PROGRAM_IDS, NO_ERROR, kProgramName);
    return NO_ERROR;
}

APIRET show_full_help() {
    show_help(1);
    show_help(2);
    msg_print(MSG_HELP_DESKTOP_KEYWORDS, NO_ERROR);
    return NO_ERROR;
}

APIRET show_version() {
    std::printf("taskherd %s\n", TASKHERD_VERSION);
    return NO_ERROR;
}

void print_list_header(const CommandOptions& options) {
    msg_print(MSG_LIST_HEADING, NO_ERROR);
    if (options.verbose) {
        msg_print(options.debug ? MSG_LIST_COLUMNS_DEBUG : MSG_LIST_COLUMNS, NO_ERROR);
    } else {
        std::printf("\n");
    }
}

void print_list_row(const CommandOptions& options, const SWENTRY& entry) {
    const SWCNTRL& c = entry.swctl;
    std::string title = entry_title(entry);
    if (!options.verbose) {
        std::printf("%s\n", title.c_str());
    } else if (options.debug) {
        std::printf("%010u 0x%04x %-8s %s\n", entry.hswitch, c.idProcess,
                    session_type_name(c.bProgType & 0xFF), title.c_str());
    } else {
        std::printf("0x%08x 0x%04x %-8s %s\n", c.hwnd, c.idProcess,
                    session_type_name(c.bProgType & 0xFF), title.c_str());
    }
}

const char* session_type_name(ULONG type) {
    // A failed load is not remembered, so the next lookup tries again.
    if (!names.loaded && !load_session_type_names()) return "???";
    // Types count from 0: with three names, 2 is the last one found.
    if (type + 1 > names.count) return "???";
    const char* name = names.buffer;
    for (ULONG i = 0; i < type; ++i) name += std::strlen(name) + 1;
    return name;
}
