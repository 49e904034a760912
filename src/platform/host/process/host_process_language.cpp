// The host's language from its locale, presented as an OS/2 system presents
// its own: the national-version letter of the system level file and the
// answer letters of message 0 of "OSO001.MSG".
#include <string_view>

#include "platform/host/host_environment.h"
#include "platform/host/process/host_process.h"

namespace {

// Whether `word` is one of the blank-separated words of `words`.
bool has_word(std::string_view words, std::string_view word) {
    while (!words.empty()) {
        std::size_t blank = words.find(' ');
        if (words.substr(0, blank) == word) return true;
        words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
    }
    return false;
}

// The locale that names the language of messages: LC_ALL, then LC_MESSAGES,
// then LANG, the first that is set and not empty.
std::string_view messages_locale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (host_env_set(name)) return host_env(name);
    }
    return "C";
}

}  // namespace

const NationalLanguage& host_language() {
    // language[_territory][.codeset][@modifier]; "C" and "POSIX" match no row.
    // A row of the language and territory wins over one of the language.
    std::string_view locale = messages_locale();
    locale = locale.substr(0, locale.find_first_of(".@"));
    for (std::string_view name : {locale, locale.substr(0, locale.find('_'))}) {
        for (const NationalLanguage& row : kNationalLanguages) {
            if (has_word(row.locales, name)) return row;
        }
    }
    return kEnglishLanguage;
}

APIRET host_system_message(PCSZ pszFile, ULONG msgnumber, std::string* text) {
    if (pszFile == nullptr || text == nullptr) return ERROR_INVALID_PARAMETER;
    if (!ascii_iequal(pszFile, "OSO001.MSG")) return ERROR_FILE_NOT_FOUND;
    if (msgnumber != 0) return ERROR_MR_MID_NOT_FOUND;
    *text = std::string(host_language().answers) + "\r\n";
    return NO_ERROR;
}
