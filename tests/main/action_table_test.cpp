// The table of actions: one row per code, and a help line for each row in
// every catalogue.
#include "main/action_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A code without a row would be carried out as List.
TEST(ActionTable, HasOneRowPerCodeFromZeroOn) {
    std::set<ULONG> codes;
    for (const ActionRow& row : action_rows()) {
        EXPECT_TRUE(codes.insert(row.code).second) << row.keyword << " has a second row";
        EXPECT_EQ(&action_row(row.code), &row) << row.keyword;
    }
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(*codes.rbegin() + 1, codes.size()) << "the codes have a gap";
}

TEST(ActionTable, EveryActionHasItsLineInTheHelpOfEveryCatalogue) {
    for (const char* catalogue : {"TASKHENG.MSG", "TASKHDEU.MSG"}) {
        for (const ActionRow& row : action_rows()) {
            char text[4096];
            ULONG length = 0;
            ASSERT_EQ(
                DosGetMessage(nullptr, 0, text, sizeof text, row.helpMessage, catalogue, &length),
                NO_ERROR);
            EXPECT_NE(std::string(text, length).find(row.helpForm), std::string::npos)
                << catalogue << " does not list " << row.helpForm;
        }
    }
}

}  // namespace
