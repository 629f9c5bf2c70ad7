/*
 * Checks a three-way merge of JSON values from a table of texts: the common base, our version,
 * their version and the expected result. json() parses each text, and the merge of the first three
 * has to equal the fourth.
 */
#include "Persistence/JsonMerge.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The text is wrapped in brackets so that it parses as an array whatever kind of value it holds,
// and the first element is taken out again. An empty text becomes "[]", which has no element, and
// so gives Undefined.
QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    EXPECT_FALSE(document.isNull()) << text;
    return document.array().isEmpty() ? QJsonValue(QJsonValue::Undefined) : document.array().at(0);
}

} // namespace

// What two writers made of one document, joined: each side's own changes kept, records known by
// their identity, a conflict going to `ours`. An empty text is a missing value.
TEST(JsonMerge, JoinsBothSidesChangesRecordByRecord)
{
    struct Case
    {
        const char *name;
        const char *base;
        const char *ours;
        const char *theirs;
        const char *merged;
    };
    // Records are matched by "id" or "displayUUID" and then merged field by field: from n 1, m 1,
    // our n 2 and their m 3 give n 2, m 3. A record that one side changed survives its removal by
    // the other. Where no unique identity exists, our list is taken whole: [1,2,3] against [0,1,2]
    // stays [1,2,3].
    const Case cases[] = {
        {"only ours changed", R"({"a":1,"b":2})", R"({"a":5,"b":2})", R"({"a":1,"b":2})", R"({"a":5,"b":2})"},
        {"different keys", R"({"a":1,"b":2})", R"({"a":5,"b":2})", R"({"a":1,"b":7})", R"({"a":5,"b":7})"},
        {"same key: ours wins", R"({"a":1})", R"({"a":5})", R"({"a":7})", R"({"a":5})"},
        {"a key added on each side", R"({})", R"({"a":1})", R"({"b":2})", R"({"a":1,"b":2})"},
        {"a key removed by them", R"({"a":1,"b":2})", R"({"a":1,"b":2,"c":3})", R"({"b":2})", R"({"b":2,"c":3})"},
        {"records added on each side", R"([{"id":"x"}])", R"([{"id":"x"},{"id":"o"}])", R"([{"id":"x"},{"id":"t"}])",
            R"([{"id":"x"},{"id":"o"},{"id":"t"}])"},
        {"a record removed by them, untouched by us", R"([{"id":"x"},{"id":"y"}])", R"([{"id":"x"},{"id":"y"}])",
            R"([{"id":"y"}])", R"([{"id":"y"}])"},
        {"a record removed by us, changed by them", R"([{"id":"x","n":1}])", R"([])", R"([{"id":"x","n":2}])",
            R"([{"id":"x","n":2}])"},
        {"one record, a field on each side", R"([{"id":"x","n":1,"m":1}])", R"([{"id":"x","n":2,"m":1}])",
            R"([{"id":"x","n":1,"m":3}])", R"([{"id":"x","n":2,"m":3}])"},
        {"bindings known by their display", R"([])", R"([{"displayUUID":"A","layoutID":"1"}])",
            R"([{"displayUUID":"B","layoutID":"2"}])",
            R"([{"displayUUID":"A","layoutID":"1"},{"displayUUID":"B","layoutID":"2"}])"},
        {"a list without identities is one value", R"([1,2])", R"([1,2,3])", R"([0,1,2])", R"([1,2,3])"},
        {"records with a repeated id are one value", R"([])", R"([{"id":"x"},{"id":"x"}])", R"([{"id":"y"}])",
            R"([{"id":"x"},{"id":"x"}])"},
        {"nothing before", "", R"({"a":1})", R"({"b":2})", R"({"a":1,"b":2})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The order of keys in an object makes no difference to this comparison, but the order of
        // records does: ours come before those that they added.
        EXPECT_EQ(JsonMerge::threeWay(json(c.base), json(c.ours), json(c.theirs)), json(c.merged));
    }
}
