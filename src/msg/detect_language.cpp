// detect_language: the installed system's language, from the national-version
// letter of its system level file and the answer letters of its message 0.
#include <string>
#include <string_view>

#include "msg/language.h"
#include "platform/common/national_languages.h"
#include "platform/os2.h"
#include "platform/system_files.h"

namespace {

// Closes the system level file on every way out.
struct OpenFile {
    HFILE handle = 0;
    bool open = false;
    ~OpenFile() {
        if (open) DosClose(handle);
    }
};

// The national-version letter of the system level file.
bool version_letter(HFILE file, char* letter) {
    ULONG position = 0;
    ULONG got = 0;
    if (DosSetFilePtr(file, static_cast<LONG>(kSysLevelLetterOffset), FILE_BEGIN, &position) !=
        NO_ERROR)
        return false;
    return DosRead(file, letter, 1, &got) == NO_ERROR && got == 1;
}

// Message 0 of the system's message file without any byte of 32 and below;
// false when it cannot be read or does not fit 19 characters.
bool system_answers(std::string* answers) {
    char text[20] = {};
    ULONG length = 0;
    if (DosGetMessage(nullptr, 0, text, sizeof text, 0, "OSO001.MSG", &length) != NO_ERROR) {
        return false;
    }
    if (length >= sizeof text) return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) > 32) *answers += *p;
    }
    return true;
}

// The row's answer letters without their blanks equal `answers`.
bool same_answers(std::string_view shown, std::string_view answers) {
    for (char c : shown) {
        if (c == ' ') continue;
        if (answers.empty() || answers.front() != c) return false;
        answers.remove_prefix(1);
    }
    return answers.empty();
}

const char* language_for(char letter, std::string_view answers) {
    for (const NationalLanguage& row : kNationalLanguages) {
        if (row.letters.find(letter) == std::string_view::npos) continue;
        if (!row.answersDecide || same_answers(row.answers, answers)) return row.code;
    }
    return kEnglishLanguage.code;
}

}  // namespace

const char* detect_language() {
    std::string path(1, query_boot_drive());
    path += kSysLevelTail;
    OpenFile file;
    ULONG action = 0;
    if (DosOpen(path.c_str(), &file.handle, &action, 0, FILE_NORMAL,
                OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR) {
        return kEnglishLanguage.code;
    }
    file.open = true;
    char letter = '\0';
    if (!version_letter(file.handle, &letter)) return kEnglishLanguage.code;
    std::string answers;
    if (!system_answers(&answers)) return kEnglishLanguage.code;
    return language_for(letter, answers);
}
