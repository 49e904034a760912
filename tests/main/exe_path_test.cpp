// The /Exename value as it is compared: paths normalised, names kept.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "main/exe_path.h"

namespace {

struct PathCase {
    const char* given;
    const char* compared;
};

class ExePath : public testing::TestWithParam<PathCase> {};

TEST_P(ExePath, IsNormalised) { EXPECT_EQ(normal_exe_name(GetParam().given), GetParam().compared); }

INSTANTIATE_TEST_SUITE_P(Names, ExePath,
                         testing::Values(PathCase{"SLEEP", "SLEEP"},
                                         PathCase{"C:\\OS2\\CMD.EXE", "C:\\OS2\\CMD.EXE"},
                                         PathCase{"", ""}, PathCase{"//TMP/X", "/TMP/X"},
                                         PathCase{"/USR/./BIN//SLEEP", "/USR/BIN/SLEEP"},
                                         PathCase{"/USR/LIB/../BIN/SLEEP", "/USR/BIN/SLEEP"},
                                         PathCase{"/../../BIN/SH", "/BIN/SH"},
                                         PathCase{"BIN/SLEEP", "BIN/SLEEP"},
                                         PathCase{"BIN/", "BIN"}));

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST(ExePathFromHere, DotAndDotDotStartAtTheCurrentDirectory) {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path("/usr/lib");
    EXPECT_EQ(normal_exe_name("./PROG"), "/USR/LIB/PROG");
    EXPECT_EQ(normal_exe_name("../BIN/PROG"), "/USR/BIN/PROG");
    std::filesystem::current_path(old);
    EXPECT_EQ(normal_exe_name("./X"), upper(old.string()) + "/X");
}

}  // namespace
