// The command-line parser: abbreviated keywords in a fixed order, their values.
#include "main/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "main/number_text.h"
#include "msg/messages.h"

namespace {

// The keywords that are no action; the actions' come from their table.
enum class Keyword {
    Action,
    Exename,
    X,
    Pid,
    Thissession,
    HWnd,
    Verbose,
    All,
    Wait,
    HelpActions,
    HelpIds,
    Debug,
    App,
    Focused,
    Gone,
    Json,
};

struct OptionRow {
    const char* text;
    Keyword keyword;
    ActionCode after;  // tried right after this action's keyword
};

// Each option is tried after the action it names, in this order, and before
// the next action of the table; the order settles which keyword a short form
// means.
constexpr OptionRow kOptions[] = {
    {"Exename", Keyword::Exename, Activate},
    {"X", Keyword::X, Activate},
    {"Pid", Keyword::Pid, Activate},
    {"Thissession", Keyword::Thissession, Pos},
    {"HWnd", Keyword::HWnd, Pos},
    {"Verbose", Keyword::Verbose, Pos},
    {"All", Keyword::All, Pos},
    {"Wait", Keyword::Wait, Pos},
    {"?", Keyword::HelpActions, Pos},
    {"??", Keyword::HelpIds, Pos},
    {"Debug", Keyword::Debug, Pos},
    {"APp", Keyword::App, Pos},
    {"FOcused", Keyword::Focused, Pos},
    {"GOne", Keyword::Gone, Above},
    {"Json", Keyword::Json, Above},
};

// A keyword as the parser compares it: upper-cased for the default country.
struct KeywordEntry {
    std::string text;
    Keyword keyword;
    const ActionRow* action;  // for Keyword::Action
};

using KeywordTable = std::vector<KeywordEntry>;

void add_keyword(KeywordTable& table, const char* text, Keyword keyword, const ActionRow* action) {
    KeywordEntry& e = table.emplace_back(KeywordEntry{text, keyword, action});
    upcase_in_place(e.text.data());
}

// Every keyword in the order in which they are tried.
KeywordTable keyword_table() {
    KeywordTable table;
    for (const ActionRow& row : action_rows()) {
        add_keyword(table, row.keyword, Keyword::Action, &row);
        for (const OptionRow& option : kOptions) {
            if (option.after == row.code) add_keyword(table, option.text, option.keyword, nullptr);
        }
    }
    return table;
}

bool is_open(const KeywordEntry& e, const CommandOptions& o, std::size_t wordLength) {
    if (e.action != nullptr) return !o.actionGiven && wordLength >= e.action->minWordLength;
    switch (e.keyword) {
        case Keyword::Exename:
        case Keyword::Thissession:
        case Keyword::App:
        case Keyword::Focused: return !o.idGiven;
        case Keyword::X: return !o.idGiven && o.title == nullptr;
        default: return true;
    }
}

const KeywordEntry* match_keyword(const KeywordTable& table, const char* word,
                                  const CommandOptions& o) {
    std::size_t length = std::strlen(word);
    for (const KeywordEntry& e : table) {
        if (is_open(e, o, length) && e.text.compare(0, length, word) == 0 &&
            length <= e.text.size()) {
            return &e;
        }
    }
    return nullptr;
}

// An empty value toggles (0); ON is 1, OFF 2; anything else is MSG_BAD_VALUE.
APIRET set_on_off_mode(char* value, const char* keyword, ULONG* mode) {
    if (*value == '\0') {
        *mode = 0;
        return NO_ERROR;
    }
    upcase_in_place(value);
    if (std::strcmp(value, "ON") == 0) {
        *mode = 1;
    } else if (std::strcmp(value, "OFF") == 0) {
        *mode = 2;
    } else {
        return msg_print(MSG_BAD_VALUE, ERROR_INVALID_PARAMETER, keyword);
    }
    return NO_ERROR;
}

// A workspace is a number from 1, decimal digits only: a script that passes
// a name or nothing must not move the window to some other workspace.
APIRET set_workspace(const char* value, const char* keyword, CommandOptions& o) {
    ULONG n = 0;
    const char* p = value;
    for (; *p >= '0' && *p <= '9' && n <= 0xFFFFFF; ++p) n = n * 10 + static_cast<ULONG>(*p - '0');
    if (p == value || *p != '\0' || n == 0) {
        return msg_print(MSG_BAD_VALUE, ERROR_INVALID_PARAMETER, keyword);
    }
    o.workspace = n;
    return NO_ERROR;
}

// A size piece, negative ones included, as an unsigned value to be limited.
ScreenLimited size_piece(const char* piece, LONG sysValue) {
    if (piece == nullptr) return 0;
    return {static_cast<ULONG>(decimal_piece(piece)), sysValue};
}

APIRET set_position(char* value, const char* keyword, CommandOptions& o) {
    char* x = next_token(value, ",");
    char* y = next_token(nullptr, ",");
    if (x == nullptr || y == nullptr) {
        return msg_print(MSG_BAD_VALUE, ERROR_INVALID_PARAMETER, keyword);
    }
    char* cx = next_token(nullptr, ",");
    char* cy = next_token(nullptr, ",");
    o.x = decimal_piece(x);
    o.y = decimal_piece(y);
    o.cx = size_piece(cx, SV_CXSCREEN);
    o.cy = size_piece(cy, SV_CYSCREEN);
    return NO_ERROR;
}

APIRET set_pid(const char* value, CommandOptions& o) {
    if (!convert_signed(value, &o.pid)) {
        return msg_print(MSG_NOT_NUMERIC, ERROR_INVALID_PARAMETER, value);
    }
    o.idKind = ProgramIdKind::Pid;
    o.pidGiven = true;
    o.idGiven = true;
    return NO_ERROR;
}

APIRET set_hwnd(const char* value, CommandOptions& o) {
    if (!convert_unsigned(value, &o.hwnd)) {
        return msg_print(MSG_NOT_NUMERIC, ERROR_INVALID_PARAMETER, value);
    }
    o.idKind = ProgramIdKind::HWnd;
    o.idGiven = true;
    return NO_ERROR;
}

// Applies an accepted action keyword with its value.
APIRET apply_action(const KeywordEntry& e, char* value, CommandOptions& o) {
    o.action = e.action->code;
    o.actionGiven = true;
    const char* keyword = e.text.c_str();
    switch (e.action->value) {
        case ActionValue::None: return NO_ERROR;
        case ActionValue::TaskListMode: return set_on_off_mode(value, keyword, &o.taskListMode);
        case ActionValue::Position: return set_position(value, keyword, o);
        case ActionValue::Workspace: return set_workspace(value, keyword, o);
        case ActionValue::StateMode: return set_on_off_mode(value, keyword, &o.stateMode);
    }
    return NO_ERROR;
}

// Applies an accepted keyword with its value.
APIRET apply_keyword(const KeywordEntry& e, char* value, CommandOptions& o) {
    if (e.action != nullptr) return apply_action(e, value, o);
    switch (e.keyword) {
        case Keyword::Exename:
            o.idKind = ProgramIdKind::ExeName;
            o.exeNameGiven = true;
            o.exeName = upcase_in_place(value);
            o.idGiven = true;
            break;
        case Keyword::X:
            o.title = value;
            o.titleIsPattern = true;
            break;
        case Keyword::Pid: return set_pid(value, o);
        case Keyword::HWnd: return set_hwnd(value, o);
        case Keyword::Thissession:
            o.idKind = ProgramIdKind::ThisSession;
            o.thisSessionGiven = true;
            o.idGiven = true;
            break;
        case Keyword::Verbose: o.verbose = true; break;
        case Keyword::All: o.all = true; break;
        case Keyword::Wait:
            o.wait = true;
            if (*value != '\0') o.waitMs = wait_seconds_to_ms(decimal_piece(value));
            break;
        case Keyword::HelpActions: o.helpActions = true; break;
        case Keyword::HelpIds: o.helpIds = true; break;
        case Keyword::Debug: o.debug = true; break;
        case Keyword::App:
            o.idKind = ProgramIdKind::App;
            o.appName = value;
            o.idGiven = true;
            break;
        case Keyword::Focused:
            o.idKind = ProgramIdKind::Focused;
            o.idGiven = true;
            break;
        case Keyword::Gone: o.gone = true; break;
        case Keyword::Json: o.json = true; break;
        default: break;
    }
    return NO_ERROR;
}

APIRET parse_option(const KeywordTable& table, char* arg, CommandOptions& o) {
    char* word = arg + 1;
    char* colon = std::strchr(word, ':');
    char* value = colon == nullptr ? word + std::strlen(word) : colon + 1;
    if (colon != nullptr) *colon = '\0';
    upcase_in_place(word);
    const KeywordEntry* e = match_keyword(table, word, o);
    if (e == nullptr) {
        // The insert is the prefix character and the word, as upper-cased.
        return msg_print(MSG_BAD_PARAMETER, ERROR_INVALID_PARAMETER, arg);
    }
    return apply_keyword(*e, value, o);
}

// The two options every Linux tool answers: --help as /?, --version. Only
// these exact spellings; anything else after "-" is parsed as before.
bool gnu_option(const char* arg, CommandOptions& o) {
    if (std::strcmp(arg, "--help") == 0) {
        o.helpAll = true;
    } else if (std::strcmp(arg, "--version") == 0) {
        o.version = true;
    } else {
        return false;
    }
    return true;
}

const char* keyword_text(const KeywordTable& table, Keyword k) {
    for (const KeywordEntry& e : table)
        if (e.keyword == k) return e.text.c_str();
    return "";
}

// Flags that mean something only with some actions: the action may come
// after them, so they are checked once the whole line is read.
APIRET check_flags(const KeywordTable& table, const CommandOptions& o) {
    if (o.json && o.action != List)
        return msg_print(MSG_BAD_VALUE, ERROR_INVALID_PARAMETER,
                         keyword_text(table, Keyword::Json));
    if (o.gone && o.action != Query && o.action != Close)
        return msg_print(MSG_BAD_VALUE, ERROR_INVALID_PARAMETER,
                         keyword_text(table, Keyword::Gone));
    return NO_ERROR;
}

}  // namespace

ScreenLimited::operator ULONG() const {
    if (sysValue_ != 0) {
        auto screen = static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, sysValue_));
        if (value_ >= screen) value_ = screen;
        sysValue_ = 0;
    }
    return value_;
}

char* upcase_in_place(char* text) {
    COUNTRYCODE cc{0, 0};
    DosMapCase(static_cast<ULONG>(std::strlen(text)), &cc, text);
    return text;
}

// The rest of the text is kept in a static variable, so only one split can be under way at a time.
// Empty pieces are kept: "1,,3" yields "1", "" and "3".
char* next_token(char* text, const char* separators) {
    static char* saved = nullptr;
    if (text != nullptr) saved = text;
    if (separators == nullptr || *separators == '\0' || saved == nullptr) return nullptr;
    char* start = saved;
    // Cleared first, so that when no separator is found this piece is the last and the next call
    // returns null.
    saved = nullptr;
    // Separators are tried in the order given, not by position: with ",;" the text "a;b,c" is cut
    // at the comma first.
    for (const char* s = separators; *s != '\0'; ++s) {
        char* hit = std::strchr(start, *s);
        if (hit != nullptr) {
            *hit = '\0';
            saved = hit + 1;
            break;
        }
    }
    return start;
}

APIRET parse_command_line(int argc, char** argv, CommandOptions* options) {
    if (options == nullptr) return ERROR_INVALID_PARAMETER;
    KeywordTable table = keyword_table();
    CommandOptions& o = *options;
    // Alone, the spellings a Linux user tries first ask for help: "-h" would
    // otherwise hide the user's own terminal.
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "-?") == 0)) {
        o.helpActions = true;
        return NO_ERROR;
    }
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        APIRET rc = NO_ERROR;
        if (gnu_option(arg, o)) continue;
        if (arg[0] == '/' || arg[0] == '-') {
            rc = parse_option(table, arg, o);
        } else if (o.title == nullptr) {
            // Any other argument, the empty one included, is the title.
            o.title = arg;
        } else {
            rc = msg_print(MSG_BAD_PARAMETER, ERROR_INVALID_PARAMETER, arg);
        }
        if (rc != NO_ERROR) return rc;
    }
    return check_flags(table, o);
}
