/*
 * Checks the JSON form in which layouts are exported and imported: what encoded() writes, what
 * decode() accepts and which error text it gives for input it refuses. Written output is examined
 * as a parsed tree, as raw text and by decoding it again, since each shows something the others
 * hide. Many of the decoding checks go through decodeOrFail and decodeError, which record a wrong
 * outcome as a test failure and still return a value. The tests share no state beyond two constant
 * ids.
 */
#include "Editor/LayoutBundle.h"
#include "support/TestText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Both ids are given in lower case, while the writer is expected to produce upper case. QUuid
// reads either, so comparing ids as values would not show the case that was written.
const QUuid kLayoutID = QUuid::fromString(QStringLiteral("0f8e3c6a-1b2d-4e5f-8a9b-0c1d2e3f4a5b"));
const QUuid kZoneID = QUuid::fromString(QStringLiteral("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"));

// QJsonObject returns its keys sorted, whatever their order in the text. This shows which members
// exist; the written order has to be checked on the bytes.
QStringList keys(const QJsonObject &object)
{
    return object.keys();
}

// Compares representations, not values: == would take 0.0 and -0.0 as equal.
bool bitEqual(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed decode
// the caller gets an empty bundle, so callers that index into the result assert its size or
// contents first.
LayoutBundle decodeOrFail(const QByteArray &bytes)
{
    QString error;
    const std::optional<LayoutBundle> bundle = LayoutBundle::decode(bytes, &error);
    EXPECT_TRUE(bundle.has_value()) << text(error) << "\n" << bytes.toStdString();
    return bundle.value_or(LayoutBundle{});
}

// The opposite of decodeOrFail: success is the failure here, and the text that decode() put into
// `error` is returned for the caller to compare.
QString decodeError(const QByteArray &bytes)
{
    QString error;
    const std::optional<LayoutBundle> bundle = LayoutBundle::decode(bytes, &error);
    EXPECT_FALSE(bundle.has_value()) << bytes.toStdString();
    return error;
}

} // namespace

TEST(LayoutBundle, WritesSortedIndentedKeysAndOnlyTheFieldsALayoutHas)
{
    const LayoutBundle bundle{
        1, {Layout{kLayoutID, QStringLiteral("Solo"), {Zone{kZoneID, QRectF(0, 0, 1, 1), {}}}, false}}};
    const std::optional<QByteArray> bytes = bundle.encoded();
    ASSERT_TRUE(bytes);

    const QJsonObject top = QJsonDocument::fromJson(*bytes).object();
    EXPECT_EQ(keys(top), (QStringList{QStringLiteral("layouts"), QStringLiteral("version")}));
    EXPECT_EQ(top.value(QStringLiteral("version")), QJsonValue(1));
    const QJsonObject layout = top.value(QStringLiteral("layouts")).toArray().at(0).toObject();
    EXPECT_EQ(keys(layout),
        (QStringList{
            QStringLiteral("autoFill"), QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("zones")}));
    EXPECT_EQ(layout.value(QStringLiteral("autoFill")), QJsonValue(false));
    EXPECT_EQ(layout.value(QStringLiteral("id")).toString(), QStringLiteral("0F8E3C6A-1B2D-4E5F-8A9B-0C1D2E3F4A5B"));
    const QJsonObject zone = layout.value(QStringLiteral("zones")).toArray().at(0).toObject();
    // A zone without a name gets no "name" member at all, rather than one that is null.
    EXPECT_EQ(keys(zone), (QStringList{QStringLiteral("id"), QStringLiteral("rect")}));
    // A rectangle is written as two pairs, position then size, so QRectF(0, 0, 1, 1) becomes [[0,
    // 0], [1, 1]].
    EXPECT_EQ(zone.value(QStringLiteral("rect")), (QJsonArray{QJsonArray{0, 0}, QJsonArray{1, 1}}));

    // Pretty-printed, and the keys in that order in the text itself.
    EXPECT_TRUE(bytes->contains("\n    \"layouts\": ["));
    EXPECT_LT(bytes->indexOf("\"layouts\""), bytes->indexOf("\"version\""));
    // indexOf finds the first match. With sorted keys the layout's own "id" comes before "zones",
    // so it is that one and not the zone's id that is compared.
    EXPECT_LT(bytes->indexOf("\"autoFill\""), bytes->indexOf("\"id\""));
    EXPECT_LT(bytes->indexOf("\"name\""), bytes->indexOf("\"zones\""));
}

// An export that indentation would make larger than an import reads (a library of tens of
// thousands of layouts) is written compactly and reads back the same; a smaller one stays indented.
TEST(LayoutBundle, AFileTooLargeToReadIndentedIsWrittenCompactly)
{
    LayoutBundle bundle;
    for (int i = 0; i < 20; ++i)
        bundle.layouts.append(Layout{QUuid::createUuid(), QStringLiteral("Layout %1").arg(i),
            {Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 1), {}}, Zone{QUuid::createUuid(), QRectF(0.5, 0, 0.5, 1), {}}},
            false});
    const std::optional<QByteArray> indented = bundle.encoded();
    ASSERT_TRUE(indented);
    // A line break inside a JSON string is escaped, so a raw one can come from the indentation
    // alone. That makes it a reliable mark of which form was written.
    ASSERT_TRUE(indented->contains('\n'));
    // One byte less than the indented text needs, the tightest limit that rules that form out. The
    // compact text must then fit within it.
    const qint64 limit = indented->size() - 1;
    const std::optional<QByteArray> compact = bundle.encoded(nullptr, limit);
    ASSERT_TRUE(compact);
    EXPECT_FALSE(compact->contains('\n'));
    EXPECT_LE(compact->size(), limit);
    EXPECT_EQ(decodeOrFail(*compact).layouts, bundle.layouts);
}

// Zone names may be missing and may be empty, and those differ; texts of any kind and every
// double survive a write and a read exactly.
TEST(LayoutBundle, RoundTripKeepsEveryValueExactly)
{
    // One third has no exact binary form and needs 16 digits to be read back unchanged;
    // 0.30000000000000004 below needs 17. A writer that rounds to fewer digits would alter them.
    const double third = 1.0 / 3.0;
    // The three zones cover a missing name, an empty one and one with quotes, a slash, a
    // backslash, a line break, a tab and a character outside the 16-bit range, which QString holds
    // as two units.
    const QList<Zone> zones{
        Zone{QUuid::createUuid(), QRectF(0, 0, third, 1), std::nullopt},
        Zone{QUuid::createUuid(), QRectF(third, 0.1, third, 0.7), QString()},
        Zone{QUuid::createUuid(), QRectF(2 * third, 1e-7, third, 0.30000000000000004),
            QString::fromUtf8("Ünïcødé 🪟 \"quoted\" a/b\\c\nsecond line\t<b>")},
    };
    const LayoutBundle original{1,
        {Layout{QUuid::createUuid(), QString::fromUtf8("Ärger / \"Zwei\"\n"), zones, true},
            Layout{QUuid::createUuid(), QString(), {}, false}}};
    const std::optional<QByteArray> bytes = original.encoded();
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->contains("0.3333333333333333")) << "shortest round-trip form";

    const LayoutBundle read = decodeOrFail(*bytes);
    EXPECT_EQ(read.version, 1);
    ASSERT_EQ(read.layouts, original.layouts);
    // QRectF's own == allows a small tolerance, so a slightly changed number could pass a
    // comparison of rectangles. Each coordinate is therefore compared bit by bit.
    for (qsizetype i = 0; i < zones.size(); ++i) {
        const QRectF a = zones.at(i).rect, b = read.layouts.at(0).zones.at(i).rect;
        EXPECT_TRUE(bitEqual(a.x(), b.x()) && bitEqual(a.y(), b.y()) && bitEqual(a.width(), b.width())
            && bitEqual(a.height(), b.height()))
            << "zone " << i;
    }
    EXPECT_FALSE(read.layouts.at(0).zones.at(0).name.has_value());
    // An optional without a value never equals a string, so this also proves that the empty name
    // came back as a name and not as a missing one.
    EXPECT_EQ(read.layouts.at(0).zones.at(1).name, QString());
}

TEST(LayoutBundle, VersionMustBeAWholeNumberOfAnyValue)
{
    const QByteArray layouts
        = R"("layouts": [{"id": "0F8E3C6A-1B2D-4E5F-8A9B-0C1D2E3F4A5B", "name": "A", "zones": []}])";
    struct Case
    {
        const char *version; // member text, empty for none
        std::optional<qint64> read;
    };
    // 1.0 counts as whole and negative numbers pass, since the value itself is not judged here. A
    // string, a fraction, a boolean, null and a missing member are refused.
    const Case cases[] = {
        {R"("version": 1)", 1},
        {R"("version": 7)", 7},
        {R"("version": 1.0)", 1},
        {R"("version": -3)", -3},
        {R"("version": "1")", std::nullopt},
        {R"("version": 1.5)", std::nullopt},
        {R"("version": true)", std::nullopt},
        {R"("version": null)", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        const QByteArray member = c.version;
        // Without a version text the comma is left out too, so the JSON stays well formed and the
        // missing member is what gets refused.
        const QByteArray json = "{" + layouts + (member.isEmpty() ? "" : ", " + member) + "}";
        QString error;
        const std::optional<LayoutBundle> bundle = LayoutBundle::decode(json, &error);
        if (c.read) {
            ASSERT_TRUE(bundle) << c.version << ": " << text(error);
            EXPECT_EQ(bundle->version, *c.read) << c.version;
            EXPECT_EQ(bundle->layouts.size(), 1) << c.version;
        } else {
            EXPECT_FALSE(bundle) << c.version;
            // The prefix shows that the version was the reason for the refusal, not the layouts
            // beside it.
            EXPECT_TRUE(error.startsWith(QLatin1String("version: "))) << c.version << ": " << text(error);
        }
    }
}

TEST(LayoutBundle, ReadsBareArraysAndTheDefaultsOfMissingFields)
{
    const LayoutBundle bare = decodeOrFail(R"([
        {"id": "11111111-1111-4111-8111-111111111111", "name": "First", "zones": [], "autoFill": true},
        {"id": "22222222-2222-4222-8222-222222222222", "name": "Second", "autoFill": null,
         "zones": [{"id": "33333333-3333-4333-8333-333333333333", "rect": [[0, 0], [1, 1]]},
                   {"id": "44444444-4444-4444-8444-444444444444", "rect": [[0, 0], [1, 1]], "name": null},
                   {"id": "55555555-5555-4555-8555-555555555555", "rect": [[0, 0], [1, 1]], "name": ""}],
         "color": "red", "extra": {"nested": [1, 2]}}
    ])");
    // A bare array has no place for a version and is read as version 1.
    EXPECT_EQ(bare.version, 1);
    ASSERT_EQ(bare.layouts.size(), 2);
    EXPECT_EQ(bare.layouts.at(0).name, QStringLiteral("First"));
    EXPECT_TRUE(bare.layouts.at(0).autoFill);
    EXPECT_EQ(bare.layouts.at(1).name, QStringLiteral("Second"));
    // A null autoFill reads as false, like a missing one, and the unknown members "color" and
    // "extra" do not stop the layout from being read.
    EXPECT_FALSE(bare.layouts.at(1).autoFill);
    const QList<Zone> &zones = bare.layouts.at(1).zones;
    ASSERT_EQ(zones.size(), 3);
    EXPECT_FALSE(zones.at(0).name.has_value());
    EXPECT_FALSE(zones.at(1).name.has_value());
    EXPECT_EQ(zones.at(2).name, QString());

    const LayoutBundle withoutAutoFill = decodeOrFail(
        R"({"version": 1, "unknown": 0, "layouts": [{"id": "11111111-1111-4111-8111-111111111111", "name": "A", "zones": []}]})");
    ASSERT_EQ(withoutAutoFill.layouts.size(), 1);
    EXPECT_FALSE(withoutAutoFill.layouts.at(0).autoFill);

    // No layouts is a valid file in either form. A failed decode would also return an empty list,
    // but decodeOrFail records that as a failure.
    EXPECT_TRUE(decodeOrFail("[]").layouts.isEmpty());
    EXPECT_TRUE(decodeOrFail(R"({"layouts": [], "version": 1})").layouts.isEmpty());
}

// What another program's JSON writer makes of the same content: two-space indent, blanks
// around the colon, escaped slashes, keys in another order, CRLF line ends.
TEST(LayoutBundle, ReadsAnotherWritersStyleTheSame)
{
    // The text below spells the layout id in upper case and the zone id in lower case, and both
    // must match these constants. Its escaped slashes must read as plain ones.
    const LayoutBundle ours{1,
        {Layout{kLayoutID, QStringLiteral("Left/Right"),
            {Zone{kZoneID, QRectF(0.5, 0, 0.5, 1), QStringLiteral("Half/Right")}}, false}}};
    const QByteArray theirs = "{\r\n"
                              "  \"version\" : 1,\r\n"
                              "  \"layouts\" : [\r\n"
                              "    {\r\n"
                              "      \"zones\" : [\r\n"
                              "        {\r\n"
                              "          \"rect\" : [ [ 0.5, 0 ], [ 0.5, 1 ] ],\r\n"
                              "          \"name\" : \"Half\\/Right\",\r\n"
                              "          \"id\" : \"a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d\"\r\n"
                              "        }\r\n"
                              "      ],\r\n"
                              "      \"name\" : \"Left\\/Right\",\r\n"
                              "      \"id\" : \"0F8E3C6A-1B2D-4E5F-8A9B-0C1D2E3F4A5B\",\r\n"
                              "      \"autoFill\" : false\r\n"
                              "    }\r\n"
                              "  ]\r\n"
                              "}\r\n";
    const LayoutBundle read = decodeOrFail(theirs);
    EXPECT_EQ(read.layouts, ours.layouts);
    // Sends the same content through our own writer as well, so both texts are shown to lead to
    // equal layouts.
    EXPECT_EQ(read.layouts, decodeOrFail(*ours.encoded()).layouts);
}

// The error names the place in the form the file has, not the other form's complaint.
TEST(LayoutBundle, ErrorsNameTheirPlace)
{
    const QByteArray good
        = R"({"id": "11111111-1111-4111-8111-111111111111", "name": "A", "zones": [{"id": "22222222-2222-4222-8222-222222222222", "rect": [[0, 0], [1, 1]]}]})";
    // The first zone is valid and the second has four numbers in a row instead of two pairs, so
    // the error has to point past the first zone to zones[1].
    const QByteArray badRect
        = R"({"id": "11111111-1111-4111-8111-111111111111", "name": "A", "zones": [{"id": "22222222-2222-4222-8222-222222222222", "rect": [[0, 0], [1, 1]]}, {"id": "33333333-3333-4333-8333-333333333333", "rect": [0, 0, 1, 1]}]})";
    struct Case
    {
        QByteArray json;
        const char *error;
    };
    // Indices in the messages count from 0: three good layouts put the bad one at layouts[3], or
    // at [1] after a single good one in a bare array. Broken syntax is reported with the parser's
    // offset instead of a path; "illegal number at offset 13" is where 1e400, starting at 8 and
    // five characters long, ends.
    const Case cases[] = {
        {"{\"version\": 1, \"layouts\": [" + good + "," + good + "," + good + "," + badRect + "]}",
            "layouts[3].zones[1].rect: expected a rectangle [[x, y], [width, height]]"},
        {"[" + good + "," + badRect + "]", "[1].zones[1].rect: expected a rectangle [[x, y], [width, height]]"},
        {"[" + good + ", 42]", "[1]: expected an object, found a number"},
        {R"({"version": 1, "layouts": {}})", "layouts: expected an array"},
        {R"({"version": 1})", "layouts: missing"},
        {R"([{"name": "A", "zones": []}])", "[0].id: missing"},
        {R"([{"id": "not-a-uuid", "name": "A", "zones": []}])", "[0].id: not a UUID: \"not-a-uuid\""},
        {R"({"version": 1, "layouts": [})", "object is missing after a comma at offset 28"},
        {R"([{"id": 1e400}])", "illegal number at offset 13"},
        {R"([{"id": NaN}])", "illegal number at offset 8"},
        {"", "illegal value at offset 0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(decodeError(c.json)), c.error) << c.json.toStdString();

    // Anything else at the top level, and nesting deeper than the parser allows.
    EXPECT_FALSE(decodeError("\"layouts\"").isEmpty());
    // Deep nesting has to come back as an error text instead of using up the stack.
    EXPECT_FALSE(decodeError(QByteArray(100000, '[') + QByteArray(100000, ']')).isEmpty());
}
