/*
 * Runs the search for duplicate keys over a table of JSON texts and compares the path it returns,
 * or the lack of one, with the expected one.
 */
#include "Persistence/JsonDuplicateKeys.h"

#include <gtest/gtest.h>

TEST(JsonDuplicateKeys, FindsTheFirstKeyThatAnObjectNamesTwice)
{
    const struct
    {
        const char *json;
        const char *duplicate; // nullptr: none
    } cases[] = {
        {R"({"layouts": [1], "layouts": []})", "layouts"},
        {R"({"a": 1, "b": {"c": 1}, "b2": {"c": 2}})", nullptr},
        {R"({"profiles": [{"id": 1}, {"id": 2, "bindings": [], "bindings": []}]})", "profiles[1].bindings"},
        {R"([{"x": 1}, {"x": 1, "x": 2}])", "[1].x"},
        {R"({"a": 1, "\u0061": 2})", "a"},
        // Quotes, braces and commas inside strings are text, not structure.
        {R"({"a": "\"b\": {, }", "b": "a", "c": ["a", "a"]})", nullptr},
        {R"({"a\"": 1, "a": 2})", nullptr},
        {R"({"outer": {"a": 1}, "a": 2})", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<QString> found = JsonDuplicateKeys::find(c.json);
        if (c.duplicate)
            EXPECT_EQ(found, QString::fromUtf8(c.duplicate));
        else
            EXPECT_FALSE(found.has_value()) << found->toStdString();
    }
}
