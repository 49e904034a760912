// The national versions of the system: how each shows its language (the
// national-version letter of the system level file and the answer letters of
// message 0 of "OSO001.MSG"), the catalogue code the program makes of that,
// and the Linux locales the host presents as it. The program reads a language
// from the rows, the host writes one from them: one table, so the two agree.
#pragma once

#include <string_view>

struct NationalLanguage {
    std::string_view letters;  // the letters that may stand for it; the first is shown
    std::string_view answers;  // the answer letters as shown, blanks between them
    bool answersDecide;        // the letter stands for another language too
    const char* code;          // three letters: the catalogue of this language
    std::string_view locales;  // "ll" or "ll_TT" words; empty: never shown by the host
};

// The program takes the first row whose letter matches and, where the
// answers decide, whose answers match too: a row whose answers decide comes
// before the other row of its letter.
inline constexpr NationalLanguage kNationalLanguages[] = {
    {"0_", "Y N A R I", true, "eng", "en"},       {"D", "J N A F I", false, "dan", "da"},
    {"F", "O N A R I", true, "fra", "fr"},        {"F", "K E P U O", false, "fin", "fi"},
    {"G", "J N A W I", false, "deu", "de"},       {"H", "J N A H N", true, "ndl", "nl"},
    {"H", "Y N A R I", false, "kor", "ko"},       {"I", "S N A R I", false, "ita", "it"},
    {"N", "J N A F I", false, "nor", "nb nn no"}, {"S", "S N A R I", false, "esp", "es"},
    {"W", "J N A F I", false, "swe", "sv"},       {"J", "Y N A R I", false, "jpn", "ja"},
    {"P", "S N A R I", false, "ptg", "pt"},       {"B", "S N A R I", false, "ptb", "pt_BR"},
    {"C", "O N A R I", false, "frc", "fr_CA"},    {"T", "Y N A R I", false, "twn", "zh_TW"},
    {"O", "T N A P I", false, "pol", ""},         {"0", "T N A P I", true, "pol", "pl"},
};

// The row of English, the language of a system that shows no other.
inline constexpr const NationalLanguage& kEnglishLanguage = kNationalLanguages[0];
