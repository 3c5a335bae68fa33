/*
 * Checks how a cell becomes a set of tags and how tags are written back as JSON. The cell kind and
 * the shape of its text decide between "key:value" pairs split by semicolons and a JSON object;
 * whatever yields no tag gives nullopt.
 */
#include "core/ingest/tags.h"

#include <gtest/gtest.h>

using namespace vantrel::ingest;

namespace {

// Owns the text a Cell views while the cases live.
struct Value {
    CellKind kind;
    std::string text;
};

Value text(const std::string& t) {
    return {CellKind::Text, t};
}

TEST(TagParser, TextAndJsonForms) {
    struct Case {
        Value value;
        std::optional<Tags> expected;
    };
    // " env : a:b ;; " splits at the first colon only, trims both sides and skips empty pieces,
    // giving env = "a:b". One piece without a colon or key voids the whole cell, and a repeated
    // key keeps its last value. In JSON, null members are dropped and other non-string values
    // become their text.
    const std::vector<Case> cases = {
        {text("env: prod; team: web"), Tags{{"env", "prod"}, {"team", "web"}}},
        {text("env:prod;owner:ops"), Tags{{"env", "prod"}, {"owner", "ops"}}},
        {text(" env : a:b ;; "), Tags{{"env", "a:b"}}},
        {text("env:"), Tags{{"env", ""}}},
        {text("env:prod;broken"), std::nullopt},
        {text("env=prod"), std::nullopt},
        {text(":value"), std::nullopt},
        {text(";;"), std::nullopt},
        {text("   "), std::nullopt},
        {text(""), std::nullopt},
        {text("a:1;a:2"), Tags{{"a", "2"}}},
        {text(R"({"env":"prod","n":3,"ok":true,"gone":null})"),
         Tags{{"env", "prod"}, {"n", "3"}, {"ok", "true"}}},
        {text(R"({"only":null})"), std::nullopt},
        {text("{not json"), std::nullopt},
        {text(R"( {"a":"b"} )"), Tags{{"a", "b"}}},
        {Value{CellKind::Json, R"({"env":"prod","nested":{"x":1}})"},
         Tags{{"env", "prod"}, {"nested", R"({"x":1})"}}},
        {Value{CellKind::Json, "[1,2]"}, std::nullopt},
        {Value{CellKind::Number, "3"}, std::nullopt},
        {Value{CellKind::Bool, "true"}, std::nullopt},
        {Value{CellKind::Null, "null"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_tags(Cell{c.value.kind, c.value.text}), c.expected) << c.value.text;
}

TEST(TagParser, JsonForm) {
    // Quotes and line breaks are escaped in both keys and values.
    EXPECT_EQ(tags_json({{"env", "prod"}, {"q\"", "a\nb"}}), R"({"env":"prod","q\"":"a\nb"})");
}

} // namespace
