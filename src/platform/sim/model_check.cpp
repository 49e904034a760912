// Validation of a system file: every field's type and range, with the path of
// the first field that is wrong. Paths are built only for that field, from
// the inside out, so a large valid file costs one pass over its fields.
#include <array>
#include <cstdio>
#include <limits>
#include <span>
#include <string_view>

#include "platform/sim/json_load.h"
#include "platform/sim/model.h"

namespace {

// What a field may hold. Each kind stands for one test in check_value, so a new kind needs a case
// there.
enum class Kind {
    U16,
    U32,
    I32,
    Ms,
    Flag,
    Text,
    TextOrNull,
    U32OrNull,
    State,
    OnClose,
    SysState,
    Time
};

// Ties a field name to its kind. A rule does not make the field required: it applies when the
// field is present.
struct Rule {
    std::string_view key;
    Kind kind;
};

constexpr std::int64_t kU32Max = std::numeric_limits<ULONG>::max();
constexpr std::int64_t kI32Min = std::numeric_limits<LONG>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<LONG>::max();
// Half the 64-bit range, so the sum of two accepted times, such as a clock reading and an exit
// delay, cannot overflow.
constexpr std::int64_t kMsMax = std::numeric_limits<std::int64_t>::max() / 2;

// OS/2 pids are 16 bits: the status records hold no more.
constexpr Rule kSelfRules[] = {{"pid", Kind::U16}, {"ppid", Kind::U16}, {"type", Kind::U32}};
// "screen" is an array and has no kind; check_screen tests it after these rules.
constexpr Rule kPmRules[] = {
    {"available", Kind::Flag}, {"switchListError", Kind::U32}, {"workspaces", Kind::U32}};
// "sysLevel" and "modules" are structured, so check_all tests them separately.
constexpr Rule kSystemRules[] = {{"bootDrive", Kind::U32OrNull},
                                 {"answers", Kind::TextOrNull},
                                 {"sysStateService", Kind::SysState},
                                 {"sysStateError", Kind::U32},
                                 {"fastio", Kind::Flag},
                                 {"startSessionError", Kind::U32}};
constexpr Rule kClockRules[] = {
    {"virtual", Kind::Flag}, {"start", Kind::Time}, {"elapsedMs", Kind::Ms}};
constexpr Rule kProcessRules[] = {
    {"pid", Kind::U16},           {"ppid", Kind::U16},        {"type", Kind::U32},
    {"module", Kind::TextOrNull}, {"threads", Kind::U16},     {"killRc", Kind::U32},
    {"exitDelayMs", Kind::Ms},    {"forceKillRc", Kind::U32}, {"exitAtMs", Kind::Ms}};
// `owner` and `ownerStart` describe a real process, whose pid may pass 65535. Kind::Ms serves here
// for its wide, non-negative range, not as a time.
constexpr Rule kQueueRules[] = {
    {"name", Kind::Text}, {"owner", Kind::Ms}, {"ownerStart", Kind::Ms}};
constexpr Rule kCopyRules[] = {{"pid", Kind::U16}, {"owner", Kind::Ms}, {"ownerStart", Kind::Ms}};
// Handles may be absent, as their defaults depend on the entry's position. Whether two entries
// share one is not tested here but when the indexes are built.
constexpr Rule kEntryRules[] = {
    {"hswitch", Kind::U32},     {"hwnd", Kind::U32},        {"client", Kind::U32},
    {"pid", Kind::U16},         {"visibility", Kind::U32},  {"jump", Kind::U32},
    {"title", Kind::Text},      {"progType", Kind::U32},    {"x", Kind::I32},
    {"y", Kind::I32},           {"cx", Kind::I32},          {"cy", Kind::I32},
    {"state", Kind::State},     {"hidden", Kind::Flag},     {"refusePos", Kind::Flag},
    {"onClose", Kind::OnClose}, {"app", Kind::Text},        {"workspace", Kind::U32},
    {"focused", Kind::Flag},    {"fullscreen", Kind::Flag}, {"above", Kind::Flag}};

// A fault of the value itself: ": what"; the callers put the path in front.
bool fail(std::string* fault, const char* what) {
    *fault = std::string(": ") + what;
    // Returning false lets a caller write `test || fail(...)` as one expression.
    return false;
}

// Puts the name of the enclosing field (or "[i]") in front of a fault.
bool nest(std::string* fault, std::string_view name) {
    // A dot goes between two names, but not before ": " or "[". A bad `x` in the third entry grows
    // from ": expected a number" to "x: expected a number", then "[2].x: ..." and at last
    // "switchList[2].x: ...".
    bool inner = !fault->empty() && ((*fault)[0] == ':' || (*fault)[0] == '[');
    *fault = std::string(name) + (inner ? "" : ".") + *fault;
    return false;
}

bool nest_index(std::string* fault, std::size_t i) {
    return nest(fault, "[" + std::to_string(i) + "]");
}

// A fault of the field `name` itself.
bool fail_in(std::string* fault, std::string_view name, const char* what) {
    // The order matters: fail overwrites the whole fault, so the name has to be added after it.
    fail(fault, what);
    return nest(fault, name);
}

bool check_range(const Json& v, std::int64_t lo, std::int64_t hi, std::string* fault) {
    std::int64_t out = 0;
    // 0 means accepted and 1 that the value is no integer; any other code is reported as out of
    // range. So 2.5 gives "expected a whole number", "5" in quotes gives "expected a number", and
    // 70000 for a pid names the limits.
    int rc = json_integer(v, lo, hi, &out);
    if (rc == 0) return true;
    if (rc == 1)
        return fail(fault, v.is_number_float() ? "expected a whole number" : "expected a number");
    // The longest text, with two 64-bit numbers of 20 characters, takes 67 bytes and the closing
    // zero, so 80 are enough.
    char what[80];
    std::snprintf(what, sizeof what, "expected a number from %lld to %lld",
                  static_cast<long long>(lo), static_cast<long long>(hi));
    return fail(fault, what);
}

bool check_choice(const Json& v, std::span<const char* const> choices, const char* what,
                  std::string* fault) {
    // The comparison is exact, capitals included. A value that is no string gets the same fault as
    // an unknown word, since `what` already lists the choices.
    if (v.is_string()) {
        for (const char* c : choices) {
            if (v.get_ref<const std::string&>() == c) return true;
        }
    }
    return fail(fault, what);
}

bool check_value(const Json& v, Kind kind, std::string* fault) {
    static constexpr std::array<const char*, 3> kStates = {"normal", "minimized", "maximized"};
    static constexpr std::array<const char*, 2> kOnClose = {"exit", "ignore"};
    static constexpr std::array<const char*, 3> kServices = {"32", "16", "none"};
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a kind added without a test. `fault` is written just when a test fails.
    switch (kind) {
        case Kind::U16: return check_range(v, 0, 0xFFFF, fault);
        case Kind::U32: return check_range(v, 0, kU32Max, fault);
        case Kind::I32: return check_range(v, kI32Min, kI32Max, fault);
        case Kind::Ms: return check_range(v, 0, kMsMax, fault);
        case Kind::U32OrNull: return v.is_null() || check_range(v, 0, kU32Max, fault);
        case Kind::Flag: return v.is_boolean() || fail(fault, "expected true or false");
        case Kind::Text: return v.is_string() || fail(fault, "expected a string");
        case Kind::TextOrNull:
            return v.is_string() || v.is_null() || fail(fault, "expected a string or null");
        case Kind::State:
            return check_choice(v, kStates, "expected \"normal\", \"minimized\" or \"maximized\"",
                                fault);
        case Kind::OnClose:
            return check_choice(v, kOnClose, "expected \"exit\" or \"ignore\"", fault);
        case Kind::SysState:
            return check_choice(v, kServices, "expected \"32\", \"16\" or \"none\"", fault);
        case Kind::Time:
            // The type test must come first, because get<std::string>() throws on a value of
            // another type.
            return (v.is_string() && model_parse_time(v.get<std::string>()) >= 0) ||
                   fail(fault, "expected a time of day \"HH:MM:SS.hh\"");
    }
    return true;
}

// One pass over the object's fields; fields without a rule are the file's own.
bool check_object(const Json& obj, std::span<const Rule> rules, std::string* fault) {
    // Also catches null and arrays, so the loop and the callers' later find calls work on a real
    // object.
    if (!obj.is_object()) return fail(fault, "expected an object");
    for (const auto& [key, value] : obj.items()) {
        for (const Rule& r : rules) {
            // A key that matches no rule falls through the inner loop unchecked, which lets a file
            // carry fields of its own. A misspelt name is therefore accepted too.
            if (r.key != key) continue;
            if (!check_value(value, r.kind, fault)) return nest(fault, key);
            break;
        }
    }
    return true;
}

// A list field: absent is empty; each element checked by `each`.
template <typename Each>
bool check_list(const Json& parent, const char* key, std::string* fault, Each each) {
    // `parent` is already known to be an object here: model_check tests the document and
    // check_section tests a section before its further checks.
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    if (!it->is_array()) return fail_in(fault, key, "expected an array");
    for (std::size_t i = 0; i < it->size(); ++i) {
        if (!each((*it)[i])) {
            // The index goes in front first and the list's name second, as the path is built from
            // the inside out. `each` must have filled `fault` before it returned false.
            nest_index(fault, i);
            return nest(fault, key);
        }
    }
    return true;
}

bool check_screen(const Json& pm, std::string* fault) {
    auto it = pm.find("screen");
    if (it == pm.end()) return true;
    // Exactly two elements are required, and the size test keeps the indexing below within the
    // array.
    if (!it->is_array() || it->size() != 2) return fail_in(fault, "screen", "expected [cx, cy]");
    for (std::size_t i = 0; i < 2; ++i) {
        // Zero is accepted and negative sizes are not: [1024, -1] gives a fault starting
        // "screen[1]: ", which the section check then turns into "pm.screen[1]: ".
        if (!check_range((*it)[i], 0, kI32Max, fault)) {
            nest_index(fault, i);
            return nest(fault, "screen");
        }
    }
    return true;
}

bool check_sys_level(const Json& system, std::string* fault) {
    auto it = system.find("sysLevel");
    if (it == system.end()) return true;
    if (!it->is_object()) return fail_in(fault, "sysLevel", "expected an object");
    for (const auto& [drive, letter] : it->items()) {
        // The size is compared first, so an empty name does not get as far as drive[0]. Capital
        // and small letters both pass.
        bool isLetter = drive.size() == 1 && ((drive[0] >= 'A' && drive[0] <= 'Z') ||
                                              (drive[0] >= 'a' && drive[0] <= 'z'));
        const char* what = nullptr;
        if (!isLetter) {
            // The size counts bytes, so a character that takes two bytes in UTF-8 is refused. The
            // empty string is allowed.
            what = "expected a drive letter as the name";
        } else if (!letter.is_string() || letter.get_ref<const std::string&>().size() > 1) {
            what = "expected a string of one character or \"\"";
        }
        if (what != nullptr) {
            // The name is free text from the file, perhaps long or with control characters, so the
            // fault line shows an excerpt. The other paths use names from the tables or the code.
            fail_in(fault, fault_excerpt(drive), what);
            return nest(fault, "sysLevel");
        }
    }
    return true;
}

// A section such as "pm": its rules, then the checks of its structured fields.
template <typename More>
bool check_section(const Json& doc, const char* name, std::span<const Rule> rules,
                   std::string* fault, More more) {
    // An absent section is valid. `more` runs after the object test has passed, and a fault from
    // either gets the section's name in front.
    auto it = doc.find(name);
    if (it == doc.end()) return true;
    return (check_object(*it, rules, fault) && more(*it)) || nest(fault, name);
}

// Stands in for `more` in sections without structured fields.
bool no_more(const Json&) { return true; }

bool check_timeline_item(const Json& v, std::string* fault) {
    // The empty rule list leaves just the test that the item is an object.
    if (!check_object(v, std::span<const Rule>(), fault)) return false;
    auto at = v.find("atMs");
    if (at != v.end() && !check_value(*at, Kind::Ms, fault)) return nest(fault, "atMs");
    auto entry = v.find("addEntry");
    auto process = v.find("addProcess");
    auto end = v.find("endProcess");
    // Each comparison counts as 0 or 1, so the sum is the number of actions present. An item with
    // both addEntry and endProcess gives 2 and an item with none gives 0; both are refused.
    int kinds = (entry != v.end()) + (process != v.end()) + (end != v.end());
    if (kinds != 1) return fail(fault, "expected one of addEntry, addProcess or endProcess");
    // Additions pass the same rules as items in the lists, so a bad one is reported at load and
    // not when the clock reaches it. A fault reads like "timeline[0].addEntry.pid: ...".
    if (entry != v.end()) return model_check_entry(*entry, fault) || nest(fault, "addEntry");
    if (process != v.end())
        return model_check_process(*process, fault) || nest(fault, "addProcess");
    return check_value(*end, Kind::U16, fault) || nest(fault, "endProcess");
}

// A queue name, or an object with the name and the process that holds it.
bool check_queue(const Json& v, std::string* fault) {
    if (v.is_string()) return true;
    if (!check_object(v, kQueueRules, fault)) return false;
    // The rules have already tested the type of a name that is present, so its presence is all
    // that is left to ask.
    return v.contains("name") || fail(fault, "expected a queue name or an object with its name");
}

// The && chain stops at the first failure, so the fault reported is the first in this order of
// sections, which need not be the order in the file. Values are tested one by one; shared pids or
// handles are left to model_index.
bool check_all(const Json& doc, std::string* fault) {
    auto text = [&](const Json& v) { return check_value(v, Kind::Text, fault); };
    auto handle = [&](const Json& v) { return check_value(v, Kind::U32, fault); };
    // A single value at the top level fits neither check_section nor check_list, so it is looked
    // up here and gets its name through nest.
    auto focus = doc.find("focus");
    return check_section(doc, "self", kSelfRules, fault, no_more) &&
           check_section(doc, "pm", kPmRules, fault,
                         [&](const Json& pm) { return check_screen(pm, fault); }) &&
           check_section(doc, "system", kSystemRules, fault,
                         [&](const Json& s) {
                             return check_sys_level(s, fault) &&
                                    check_list(s, "modules", fault, text);
                         }) &&
           check_section(doc, "clock", kClockRules, fault, no_more) &&
           check_list(doc, "processes", fault,
                      [&](const Json& v) { return model_check_process(v, fault); }) &&
           check_list(doc, "switchList", fault,
                      [&](const Json& v) { return model_check_entry(v, fault); }) &&
           check_list(doc, "zOrder", fault, handle) &&
           (focus == doc.end() || check_value(*focus, Kind::U32, fault) || nest(fault, "focus")) &&
           check_list(doc, "timeline", fault,
                      [&](const Json& v) { return check_timeline_item(v, fault); }) &&
           check_list(doc, "events", fault, [](const Json&) { return true; }) &&
           check_list(doc, "queues", fault, [&](const Json& v) { return check_queue(v, fault); }) &&
           check_list(doc, "copies", fault,
                      [&](const Json& v) { return check_object(v, kCopyRules, fault); });
}

}  // namespace

long long model_parse_time(const std::string& text) {
    // "HH:MM:SS" with an optional ".hh".
    if (text.size() != 8 && text.size() != 11) return -1;
    long long parts[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character expected at this place, where '0' stands for any digit. The full stop at 8
        // is reached just in the longer form.
        char want = i == 2 || i == 5 ? ':' : i == 8 ? '.' : '0';
        if (want != '0') {
            if (text[i] != want) return -1;
        } else if (text[i] < '0' || text[i] > '9') {
            return -1;
        } else {
            // With a separator at every third place, i / 3 numbers the field: 0 and 1 give hours,
            // 3 and 4 minutes, 6 and 7 seconds, 9 and 10 hundredths, which stay 0 when left out.
            parts[i / 3] = parts[i / 3] * 10 + (text[i] - '0');
        }
    }
    // Hundredths need no test, since two digits cannot pass 99. A leap second written as 60 is
    // refused.
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return -1;
    // "01:02:03.04" gives 62 minutes, then 3723 seconds, then 372304. The largest result is
    // 8639999 for "23:59:59.99".
    return ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 100 + parts[3];
}

// Serves the process list and the timeline's addProcess alike, so a field added to the rules is
// checked in both.
bool model_check_process(const Json& item, std::string* fault) {
    return check_object(item, kProcessRules, fault);
}

// As with processes, missing fields pass; even an empty object is a valid entry.
bool model_check_entry(const Json& item, std::string* fault) {
    return check_object(item, kEntryRules, fault);
}

bool model_check(const Json& doc, std::string* fault) {
    // Has to come before check_all, which looks fields up by name. This fault has no field to
    // name, so it is written out whole instead of through fail and nest.
    if (!doc.is_object()) {
        *fault = "the top level: expected an object";
        return false;
    }
    return check_all(doc, fault);
}
