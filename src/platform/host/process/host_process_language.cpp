// The host's language from its locale, presented as an OS/2 system presents
// its own: the national-version letter of the system level file and the
// answer letters of message 0 of "OSO001.MSG".
#include <array>
#include <cstdlib>

#include "platform/host/process/host_process.h"

namespace {

struct LocaleLanguage {
    std::string_view language;   // the locale's language code
    std::string_view territory;  // its territory, or empty for any
    HostLanguage shown;
};

constexpr HostLanguage kEnglish{'0', "Y N A R I"};

// The first row whose language (and territory, where given) matches wins.
constexpr std::array<LocaleLanguage, 19> kLanguages = {{
    {"en", "", kEnglish},
    {"de", "", {'G', "J N A W I"}},
    {"fr", "CA", {'C', "O N A R I"}},
    {"fr", "", {'F', "O N A R I"}},
    {"fi", "", {'F', "K E P U O"}},
    {"nl", "", {'H', "J N A H N"}},
    {"ko", "", {'H', "Y N A R I"}},
    {"da", "", {'D', "J N A F I"}},
    {"it", "", {'I', "S N A R I"}},
    {"nb", "", {'N', "J N A F I"}},
    {"nn", "", {'N', "J N A F I"}},
    {"no", "", {'N', "J N A F I"}},
    {"es", "", {'S', "S N A R I"}},
    {"sv", "", {'W', "J N A F I"}},
    {"ja", "", {'J', "Y N A R I"}},
    {"pt", "BR", {'B', "S N A R I"}},
    {"pt", "", {'P', "S N A R I"}},
    {"pl", "", {'0', "T N A P I"}},
    {"zh", "TW", {'T', "Y N A R I"}},
}};

// The locale that names the language of messages: LC_ALL, then LC_MESSAGES,
// then LANG, the first that is set and not empty.
std::string_view messages_locale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

}  // namespace

HostLanguage host_language() {
    // language[_territory][.codeset][@modifier]; "C" and "POSIX" match no row.
    std::string_view locale = messages_locale();
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::size_t bar = locale.find('_');
    std::string_view language = locale.substr(0, bar);
    std::string_view territory = bar == std::string_view::npos ? "" : locale.substr(bar + 1);
    for (const LocaleLanguage& row : kLanguages) {
        if (row.language == language && (row.territory.empty() || row.territory == territory))
            return row.shown;
    }
    return kEnglish;
}

APIRET host_system_message(PCSZ pszFile, ULONG msgnumber, std::string* text) {
    if (pszFile == nullptr || text == nullptr) return ERROR_INVALID_PARAMETER;
    if (!ascii_iequal(pszFile, "OSO001.MSG")) return ERROR_FILE_NOT_FOUND;
    if (msgnumber != 0) return ERROR_MR_MID_NOT_FOUND;
    *text = std::string(host_language().answers) + "\r\n";
    return NO_ERROR;
}
