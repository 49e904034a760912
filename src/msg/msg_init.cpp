// msg_init: settles the catalogue of the process from the language variable
// or the installed system, falling back to English.
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "msg/language.h"
#include "msg/message_numbers.h"
#include "msg/message_state.h"
#include "platform/common/national_languages.h"

namespace {

bool same_name(std::string_view a, std::string_view b) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// The value of the first environment variable named `name` without regard to
// the case of the letters A to Z; null when there is none.
const char* find_variable(std::string_view name) {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        std::size_t equals = text.find('=');
        if (equals != std::string_view::npos && same_name(text.substr(0, equals), name)) {
            return *entry + equals + 1;
        }
    }
    return nullptr;
}

// The code that the variable forces: its value without bytes of 32 and below
// at either end, when exactly three characters remain.
bool forced_language(const char* variable, char code[4]) {
    if (variable == nullptr) return false;
    const char* value = find_variable(variable);
    if (value == nullptr) return false;
    std::string_view text(value);
    auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    if (text.size() != 3) return false;
    text.copy(code, 3);
    code[3] = '\0';
    return true;
}

// Names the catalogue of `language` and proves that its MSG_ANSWER_LETTERS can be read.
APIRET test_fetch(const char* prefix, const char* language, char (&fileName)[13]) {
    std::snprintf(fileName, sizeof fileName, "%s%s.msg", prefix, language);
    char text[32];
    ULONG length = 0;
    return DosGetMessage(nullptr, 0, text, sizeof text, MSG_ANSWER_LETTERS, fileName, &length);
}

}  // namespace

APIRET msg_init(const MessageSetup* setup) {
    MessageState& state = message_state();
    if (state.initialised) return NO_ERROR;
    if (setup == nullptr || setup->filePrefix == nullptr) return ERROR_INVALID_PARAMETER;
    state.setup = *setup;
    char forced[4];
    const char* language =
        forced_language(setup->languageVariable, forced) ? forced : detect_language();
    APIRET rc = test_fetch(setup->filePrefix, language, state.fileName);
    if (rc != NO_ERROR) rc = test_fetch(setup->filePrefix, kEnglishLanguage.code, state.fileName);
    state.initialised = rc == NO_ERROR;
    return rc;
}
