// The reader of sway's JSON against nlohmann-json: which texts are JSON,
// what strings and numbers read as, and lookups by key.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/host/desktop/sway/sway_json.h"

namespace {

using taskherd::sway::JsonDocument;
using taskherd::sway::JsonToken;
using taskherd::sway::JsonValue;

// The third argument turns exceptions off, so text that is no JSON comes back as a discarded
// value; otherwise the first bad text would throw out of the caller's loop.
bool nlohmann_accepts(const std::string& text) {
    return !nlohmann::json::parse(text, nullptr, false).is_discarded();
}

TEST(SwayJson, AcceptsWhatJsonIs) {
    const char* texts[] = {
        "{}",
        "[]",
        " [1, -2, 3.5, 1e3, -0.0E-2, 0] ",
        R"({"a": {"b": [true, false, null]}})",
        R"("\u00e9\ud83d\ude00\n")",
        "[[[]]]",
        "{",
        "[1,]",
        R"({"a" 1})",
        R"({"a": 1,})",
        "01",
        "1.",
        ".5",
        "-",
        "1e",
        "+1",
        "tru",
        "nul",
        R"("\x")",
        "\"a\tb\"",
        R"("\ud83d")",
        R"("\ude00")",
        R"("\u12g4")",
        "[1] [2]",
        "\"open",
        "{1: 2}",
        "",
    };
    // The list carries no verdicts: nlohmann-json supplies the expected answer, so a new text
    // needs only its own entry.
    for (const char* text : texts) {
        JsonDocument doc;
        EXPECT_EQ(doc.parse(text), nlohmann_accepts(text)) << text;
    }
}

TEST(SwayJson, StringsReadAsTheirText) {
    const char* strings[] = {
        R"("plain")",
        R"("quote \" and \\ and \/")",
        R"("\b\f\n\r\t")",
        R"("\u0041\u00e9\u20ac")",
        R"("\ud83d\ude00 smile")",
        R"("")",
    };
    for (const char* text : strings) {
        JsonDocument doc;
        ASSERT_TRUE(doc.parse(text)) << text;
        EXPECT_EQ(doc.root().text(), nlohmann::json::parse(text).get<std::string>()) << text;
    }
}

// sway passes a window's title on as the client set it, valid UTF-8 or not:
// the window is listed still, its title mended where it is printed.
TEST(SwayJson, BytesOfStringsPassUnchecked) {
    JsonDocument doc;
    // 0xE9 opens a three-byte UTF-8 sequence, which the closing quote breaks off. nlohmann-json
    // refuses such text, so the expected bytes are spelled out here.
    ASSERT_TRUE(doc.parse("{\"name\": \"caf\xe9\"}"));
    EXPECT_EQ(doc.root()["name"].text(), "caf\xe9");
}

TEST(SwayJson, NumbersReadAsWholeNumbers) {
    for (const char* text :
         {"0", "42", "-7", "4194311", "3.9", "-3.9", "2e2", "18446744073709551615"}) {
        JsonDocument doc;
        ASSERT_TRUE(doc.parse(text)) << text;
        nlohmann::json expected = nlohmann::json::parse(text);
        // 42 counts as unsigned; -7, 3.9 and 2e2 do not, the last being a float to nlohmann-json
        // though its value is whole.
        EXPECT_EQ(doc.root().is_unsigned(), expected.is_number_unsigned()) << text;
        // Fractions are cut toward zero, 3.9 to 3 and -3.9 to -3. The largest text, 2^64 - 1,
        // becomes -1 in a 64-bit long, and the reader must agree.
        EXPECT_EQ(doc.root().integer(), expected.get<long>()) << text;
    }
}

TEST(SwayJson, MembersAndItems) {
    JsonDocument doc;
    ASSERT_TRUE(doc.parse(R"({"nodes": [{"id": 1, "nodes": []}, {"id": 2}], "r\u0065ct": {"x": 5},
                             "focused": true, "name": null})"));
    JsonValue root = doc.root();
    std::vector<JsonValue> nodes = root["nodes"].items();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]["id"].integer(), 1);
    EXPECT_TRUE(nodes[0]["nodes"].empty());
    EXPECT_EQ(nodes[1]["id"].integer(), 2);
    EXPECT_FALSE(nodes[1]["nodes"].exists());
    EXPECT_EQ(root["rect"]["x"].integer(), 5);
    EXPECT_TRUE(root["focused"].boolean(false));
    EXPECT_TRUE(root["name"].is(JsonToken::kNull));
    EXPECT_EQ(root["name"].text(), "");
    // Looking up a key in an array yields a value that does not exist, so chained lookups need no
    // type check in between.
    EXPECT_EQ(root["nodes"]["id"].exists(), false);
    EXPECT_EQ(root.items().size(), 4u);
}

}  // namespace
