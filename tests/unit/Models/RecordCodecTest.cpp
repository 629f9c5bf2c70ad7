/*
 * Holds the saved records to their JSON form in both directions: what is refused on reading, which
 * keys are written and what counts as equal. Tables of cases run through fromJson and toJson,
 * which both return an optional and fill in an error text that names the field at fault. Helpers
 * turn JSON literals into records and back; on failure they record it and hand on a default value,
 * so the test continues. The last cases check behaviour of the same types: the default three
 * columns, the reading order of zones and the distinct displays of a profile.
 */
#include "Models/AppRule.h"
#include "Models/DisplayProfile.h"
#include "Models/JsonCodec.h"
#include "Models/Layout.h"
#include "Models/SpaceBinding.h"
#include "Models/WindowSession.h"

#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Upper case, because it is compared as text with what encoding writes.
const QString U1 = QStringLiteral("0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D");
const QString U2 = QStringLiteral("A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF");

// Suits JSON objects only: for a top-level array, QJsonDocument::object() returns an empty object.
// The table of refusals has such a case and therefore parses its literals itself.
QJsonValue parse(const char *json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

// Hides the record type behind one signature, so a single table can mix zones, layouts, rules and
// scenes. The decoded value is dropped; only success and the error text are passed on.
template<typename T>
std::function<bool(const QJsonValue &, QString *)> decoder()
{
    return [](const QJsonValue &value, QString *error) { return T::fromJson(value, error).has_value(); };
}

// T occurs only in the return type, so callers have to name it. If decoding fails, the failure is
// recorded with the JSON and the error, and the test goes on with a default record; later checks
// may then fail as a consequence.
template<typename T>
T decode(const char *json)
{
    QString error;
    std::optional<T> value = T::fromJson(parse(json), &error);
    EXPECT_TRUE(value.has_value()) << json << " -> " << error.toStdString();
    return value.value_or(T{});
}

// The counterpart of decode: a refused encoding is recorded as a failure and yields an empty
// object.
template<typename T>
QJsonObject encode(const T &value)
{
    QString error;
    std::optional<QJsonObject> object = value.toJson(&error);
    EXPECT_TRUE(object.has_value()) << error.toStdString();
    return object.value_or(QJsonObject{});
}

// A set, because QJsonObject returns its keys sorted while the expected lists follow the order of
// the fields.
QSet<QString> keysOf(const QJsonObject &object)
{
    // Kept in a variable so that begin and end belong to the same list; two calls of keys() would
    // give iterators into two different temporaries.
    const QStringList keys = object.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

} // namespace

// Every record refuses the first missing required key, required null, wrong JSON type,
// malformed rectangle or bad UUID, and reports where it failed.
TEST(RecordCodec, StrictDecodingRejectsTheWholeRecord)
{
    struct Case
    {
        const char *what;
        std::function<bool(const QJsonValue &, QString *)> decode;
        const char *json;
        // Part of the error text that has to appear. For nested records it is the path from the
        // outer one, with indices from 0: "zones[1].rect" is the rectangle of the second zone.
        const char *errorMentions;
    };
    // Several values look right at first sight: 1 is not accepted as a boolean, 1.5 not as an
    // ordinal, and 1e30 is whole but far beyond a 64-bit integer (about 9.2e18). Dates need whole
    // seconds and a zone, and 2025-02-30 has the right form but names no day. The window that has
    // only a bundleID lacks several keys; the first one missing, appName, is the one reported.
    const Case cases[] = {
        {"zone without id", decoder<Zone>(), R"({"rect":[[0,0],[1,1]]})", "id"},
        {"zone with null id", decoder<Zone>(), R"({"id":null,"rect":[[0,0],[1,1]]})", "id"},
        {"zone id not a UUID", decoder<Zone>(), R"({"id":"not-a-uuid","rect":[[0,0],[1,1]]})", "id"},
        {"zone id with braces", decoder<Zone>(),
            R"({"id":"{0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D}","rect":[[0,0],[1,1]]})", "id"},
        {"zone id without hyphens", decoder<Zone>(),
            R"({"id":"0F8E4A523C1B4F7A9D2E6B5C4A3B2C1D","rect":[[0,0],[1,1]]})", "id"},
        {"zone id as number", decoder<Zone>(), R"({"id":7,"rect":[[0,0],[1,1]]})", "id"},
        {"rect as object", decoder<Zone>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","rect":{"x":0,"y":0,"width":1,"height":1}})", "rect"},
        {"rect flat", decoder<Zone>(), R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","rect":[0,0,1,1]})", "rect"},
        {"rect short size", decoder<Zone>(), R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","rect":[[0,0],[1]]})",
            "rect"},
        {"rect with strings", decoder<Zone>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","rect":[["0","0"],[1,1]]})", "rect"},
        {"rect null", decoder<Zone>(), R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","rect":null})", "rect"},
        {"zone name as number", decoder<Zone>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","rect":[[0,0],[1,1]],"name":3})", "name"},
        {"layout autoFill as number", decoder<Layout>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"L","zones":[],"autoFill":1})", "autoFill"},
        {"layout without zones", decoder<Layout>(), R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"L"})",
            "zones"},
        {"layout zones null", decoder<Layout>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"L","zones":null})", "zones"},
        {"layout with one bad zone", decoder<Layout>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"L","zones":[
              {"id":"A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF","rect":[[0,0],[1,1]]},
              {"id":"A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF","rect":[[0,0],[1,true]]}]})",
            "zones[1].rect"},
        {"layout name null", decoder<Layout>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":null,"zones":[]})", "name"},
        {"binding without layoutID", decoder<DisplayBinding>(), R"({"displayUUID":"D"})", "layoutID"},
        {"binding layoutID bad", decoder<DisplayBinding>(),
            R"({"displayUUID":"D","layoutID":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1G"})", "layoutID"},
        {"profile without bindings", decoder<DisplayProfile>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"P"})", "bindings"},
        {"profile bad scene id", decoder<DisplayProfile>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"P","bindings":[],"autoRestoreSessionID":"x"})",
            "autoRestoreSessionID"},
        {"space ordinal 1.5", decoder<SpaceBinding>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","displayUUID":"D","spaceOrdinal":1.5,"layoutID":"A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF"})",
            "spaceOrdinal"},
        {"space ordinal as string", decoder<SpaceBinding>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","displayUUID":"D","spaceOrdinal":"2","layoutID":"A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF"})",
            "spaceOrdinal"},
        {"space ordinal too large", decoder<SpaceBinding>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","displayUUID":"D","spaceOrdinal":1e30,"layoutID":"A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF"})",
            "spaceOrdinal"},
        {"rule without ignore", decoder<AppRule>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","bundleID":"b","appName":"A"})", "ignore"},
        {"rule ignore as string", decoder<AppRule>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","bundleID":"b","appName":"A","ignore":"true"})", "ignore"},
        {"rule target as array", decoder<AppRule>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","bundleID":"b","appName":"A","ignore":false,"autoPlace":[0]})",
            "autoPlace"},
        {"target zone index 1.5", decoder<AppRule>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","bundleID":"b","appName":"A","ignore":false,"autoPlace":{"zoneIndex":1.5}})",
            "autoPlace.zoneIndex"},
        {"window without isMinimized", decoder<CapturedWindow>(),
            R"({"bundleID":"b","appName":"A","ordinal":0,"axRect":[[0,0],[10,10]],"isFullscreen":false})",
            "isMinimized"},
        {"window without isFullscreen", decoder<CapturedWindow>(),
            R"({"bundleID":"b","appName":"A","ordinal":0,"axRect":[[0,0],[10,10]],"isMinimized":false})",
            "isFullscreen"},
        {"window normalizedRect as object", decoder<CapturedWindow>(),
            R"({"bundleID":"b","appName":"A","ordinal":0,"axRect":[[0,0],[10,10]],"normalizedRect":{},"isFullscreen":false,"isMinimized":false})",
            "normalizedRect"},
        {"scene date with fraction", decoder<WindowSession>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"S","capturedAt":"2025-03-14T09:26:53.500Z","windows":[]})",
            "capturedAt"},
        {"scene date without zone", decoder<WindowSession>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"S","capturedAt":"2025-03-14T09:26:53","windows":[]})",
            "capturedAt"},
        {"scene date only", decoder<WindowSession>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"S","capturedAt":"2025-03-14","windows":[]})",
            "capturedAt"},
        {"scene date as number", decoder<WindowSession>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"S","capturedAt":763637213,"windows":[]})",
            "capturedAt"},
        {"scene impossible date", decoder<WindowSession>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"S","capturedAt":"2025-02-30T09:26:53Z","windows":[]})",
            "capturedAt"},
        {"scene with a bad window", decoder<WindowSession>(),
            R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"S","capturedAt":"2025-03-14T09:26:53Z","windows":[{"bundleID":"b"}]})",
            "windows[0].appName"},
        {"not an object", decoder<Zone>(), "[]", "object"},
    };
    for (const Case &c : cases) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(c.json));
        // A null document means the literal in the table is malformed JSON, which would be a
        // mistake in the test and not a record refused by the decoder.
        ASSERT_FALSE(document.isNull()) << c.what;
        // The array has to reach the decoder as an array, so that the last case tests the refusal
        // of anything but an object.
        const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        QString error;
        EXPECT_FALSE(c.decode(value, &error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.errorMentions))) << c.what << ": " << error.toStdString();
    }
}

TEST(RecordCodec, OptionalFieldsReadNullAndMissingAsAbsent)
{
    // The identifier is in lower case and the name is null; both are accepted.
    const Zone unnamed
        = decode<Zone>(R"({"id":"0f8e4a52-3c1b-4f7a-9d2e-6b5c4a3b2c1d","rect":[[0.5,0],[0.5,1]],"name":null})");
    // Compared as a QUuid, so the case of the letters in the text plays no part.
    EXPECT_EQ(unnamed.id, QUuid::fromString(U1));
    EXPECT_EQ(unnamed.rect, QRectF(0.5, 0, 0.5, 1));
    EXPECT_FALSE(unnamed.name.has_value());
    // Leaving the name out gives the same record as null, and the unknown key "extra" is ignored
    // instead of refused.
    EXPECT_EQ(
        unnamed, decode<Zone>(R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","rect":[[0.5,0],[0.5,1]],"extra":[1]})"));

    // An empty name is present: it must not be folded into a missing one, as the two records
    // compare unequal.
    const Zone emptyName
        = decode<Zone>(R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","rect":[[0.5,0],[0.5,1]],"name":""})");
    ASSERT_TRUE(emptyName.name.has_value());
    EXPECT_TRUE(emptyName.name->isEmpty());
    EXPECT_NE(emptyName, unnamed);

    // A missing autoFill means false, and the next check expects the same of null. The ignore flag
    // of a rule has no such default: without it the record is refused.
    EXPECT_FALSE(decode<Layout>(R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"L","zones":[]})").autoFill);
    EXPECT_FALSE(
        decode<Layout>(R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"L","zones":[],"autoFill":null})")
            .autoFill);
    EXPECT_FALSE(decode<WindowSession>(R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"S",
        "capturedAt":"2025-03-14T09:26:53Z","windows":[],"launchMissingApps":null})")
                     .launchMissingApps);
    // Null leaves the optional empty; it does not produce a target filled with defaults.
    EXPECT_FALSE(
        decode<AppRule>(R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","bundleID":"b","appName":"A","ignore":true,
        "autoPlace":null})")
            .autoPlace.has_value());
    EXPECT_FALSE(decode<DisplayProfile>(R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"P","bindings":[],
        "autoRestoreSessionID":null})")
                     .autoRestoreSessionID.has_value());

    // Whole numbers written with a fraction part, and offsets other than Z, still read.
    EXPECT_EQ(decode<SpaceBinding>(R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","displayUUID":"D","spaceOrdinal":3.0,
        "layoutID":"A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF"})")
                  .spaceOrdinal,
        3);
    // The offset is subtracted: 11:26:53 at +02:00 is 09:26:53 in UTC.
    EXPECT_EQ(decode<WindowSession>(R"({"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"S",
        "capturedAt":"2025-03-14T11:26:53+02:00","windows":[]})")
                  .capturedAt,
        QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC));
}

// What is written: optional fields only when present, defaults always, UUIDs upper case.
TEST(RecordCodec, WritesExactlyTheFieldNames)
{
    const QUuid id = QUuid::fromString(U1);
    struct Case
    {
        const char *what;
        // Encoded while the table is being built, so a refused encoding is reported by encode
        // without the case's name; the empty object it returns then fails the key check as well,
        // where the name is shown.
        QJsonObject written;
        QStringList keys;
    };
    // The same rectangle serves everywhere, since only the keys are compared, not their values.
    const QRectF r(0, 0, 1, 1);
    // Records are filled by position, so the values follow the order of the members; swapping two
    // members of the same type would still compile and change what a case tests. In "named zone"
    // the name is QString(): an optional that holds a value writes its key, even if the text in it
    // is empty.
    const Case cases[] = {
        {"unnamed zone", encode(Zone{id, r, std::nullopt}), {"id", "rect"}},
        {"named zone", encode(Zone{id, r, QString()}), {"id", "rect", "name"}},
        {"layout", encode(Layout{id, QStringLiteral("L"), {}, false}), {"id", "name", "zones", "autoFill"}},
        {"binding", encode(DisplayBinding{QStringLiteral("D"), id}), {"displayUUID", "layoutID"}},
        {"profile without scene", encode(DisplayProfile{id, QStringLiteral("P"), {}, std::nullopt}),
            {"id", "name", "bindings"}},
        {"profile with scene", encode(DisplayProfile{id, QStringLiteral("P"), {}, id}),
            {"id", "name", "bindings", "autoRestoreSessionID"}},
        {"space binding", encode(SpaceBinding{id, QStringLiteral("D"), 2, id}),
            {"id", "displayUUID", "spaceOrdinal", "layoutID"}},
        {"rule without target", encode(AppRule{id, QStringLiteral("b"), QStringLiteral("A"), false, std::nullopt}),
            {"id", "bundleID", "appName", "ignore"}},
        {"rule with target",
            encode(AppRule{id, QStringLiteral("b"), QStringLiteral("A"), false, AutoPlaceTarget{std::nullopt, 1}}),
            {"id", "bundleID", "appName", "ignore", "autoPlace"}},
        {"target on the main display", encode(AutoPlaceTarget{std::nullopt, 2}), {"zoneIndex"}},
        {"target on a display", encode(AutoPlaceTarget{QStringLiteral("D"), 2}), {"displayUUID", "zoneIndex"}},
        {"bare window",
            encode(CapturedWindow{QStringLiteral("b"), QStringLiteral("A"), std::nullopt, 0, std::nullopt, r,
                std::nullopt, false, false}),
            {"bundleID", "appName", "ordinal", "axRect", "isFullscreen", "isMinimized"}},
        {"full window",
            encode(CapturedWindow{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("t"), 0, QStringLiteral("D"),
                r, r, false, false}),
            {"bundleID", "appName", "title", "ordinal", "displayUUID", "axRect", "normalizedRect", "isFullscreen",
                "isMinimized"}},
        {"scene", encode(WindowSession{id, QStringLiteral("S"), QDateTime::currentDateTimeUtc(), {}, false}),
            {"id", "name", "capturedAt", "windows", "launchMissingApps"}},
    };
    // The sets have to be equal, so an extra key fails just as a missing one does.
    for (const Case &c : cases)
        EXPECT_EQ(keysOf(c.written), QSet<QString>(c.keys.begin(), c.keys.end())) << c.what;

    // Read in lower case, written in upper case; the rectangle's two-array form survives.
    const Zone zone = decode<Zone>(R"({"id":"0f8e4a52-3c1b-4f7a-9d2e-6b5c4a3b2c1d","rect":[[0.5,0],[0.5,1]]})");
    const QJsonObject written = encode(zone);
    EXPECT_EQ(written.value(QLatin1String("id")).toString(), U1);
    // Compared as compact text, which pins the nesting and order: first x and y, then width and
    // height.
    EXPECT_EQ(QJsonDocument(written.value(QLatin1String("rect")).toArray()).toJson(QJsonDocument::Compact),
        "[[0.5,0],[0.5,1]]");
    // The index has to be written as a JSON number; a string "2" would compare unequal.
    EXPECT_EQ(encode(AutoPlaceTarget{std::nullopt, 2}).value(QLatin1String("zoneIndex")), QJsonValue(2));
}

// Qt's writer turns NaN and infinities into null, which would read back as a different record
// (or not at all); encoding has to fail instead and say where.
TEST(RecordCodec, NonFiniteNumbersFailTheEncoding)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QUuid id = QUuid::createUuid();
    // Varies only the two rectangles, so a failing encoding can be traced to one of them.
    const auto window = [](QRectF ax, std::optional<QRectF> normalized) {
        return CapturedWindow{
            QStringLiteral("b"), QStringLiteral("A"), std::nullopt, 0, std::nullopt, ax, normalized, false, false};
    };
    struct Case
    {
        const char *what;
        // Runs inside the loop, not while the table is built, so each case writes into an error
        // text of its own. The lambdas capture by reference, which holds because the locals they
        // use outlive the table.
        std::function<std::optional<QJsonObject>(QString *)> encode;
        const char *errorMentions;
    };
    const Case cases[] = {
        {"zone x NaN",
            [&](QString *e) {
                return Zone{id, QRectF(nan, 0, 1, 1), std::nullopt}.toJson(e);
            },
            "rect"},
        {"zone height infinite",
            [&](QString *e) {
                return Zone{id, QRectF(0, 0, 1, inf), std::nullopt}.toJson(e);
            },
            "rect"},
        {"second zone of a layout",
            [&](QString *e) {
                // The first zone is finite, so the error has to carry index 1; a fixed index or a
                // bare "rect" would not pass.
                return Layout{id, QStringLiteral("L"),
                    {Zone{id, QRectF(0, 0, 1, 1), {}}, Zone{id, QRectF(0, -inf, 1, 1), {}}}, false}
                    .toJson(e);
            },
            "zones[1].rect"},
        {"window frame", [&](QString *e) { return window(QRectF(0, 0, nan, 1), std::nullopt).toJson(e); }, "axRect"},
        {"window normalised frame",
            [&](QString *e) { return window(QRectF(0, 0, 1, 1), QRectF(0, 0, 1, nan)).toJson(e); }, "normalizedRect"},
        {"window inside a scene",
            [&](QString *e) {
                // The same check one level down in a scene: the first window can be written and
                // the second cannot.
                return WindowSession{id, QStringLiteral("S"), QDateTime::currentDateTimeUtc(),
                    {window(QRectF(0, 0, 1, 1), std::nullopt), window(QRectF(inf, 0, 1, 1), std::nullopt)}, true}
                    .toJson(e);
            },
            "windows[1].axRect"},
        {"scene without a time",
            [&](QString *e) {
                // A default QDateTime is invalid. Encoding must refuse it, as a scene without a
                // readable capturedAt could not be read back.
                return WindowSession{id, QStringLiteral("S"), QDateTime(), {}, true}.toJson(e);
            },
            "capturedAt"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(c.encode(&error).has_value()) << c.what;
        // Stricter than the check on decoding: the text must begin with the path, counted from the
        // outermost record.
        EXPECT_TRUE(error.startsWith(QLatin1String(c.errorMentions))) << c.what << ": " << error.toStdString();
    }
}

TEST(RecordCodec, ScenesKeepWholeSecondsInUtc)
{
    // The 700 milliseconds show that the fraction is cut off: rounding would give 12:00:01.
    const QDateTime precise(QDate(2025, 3, 14), QTime(12, 0, 0, 700), Qt::UTC);
    const WindowSession scene{QUuid::createUuid(), QStringLiteral("S"), precise, {}, true};
    const QJsonObject written = encode(scene);
    EXPECT_EQ(written.value(QLatin1String("capturedAt")).toString(), QStringLiteral("2025-03-14T12:00:00Z"));
    QString error;
    const std::optional<WindowSession> back = WindowSession::fromJson(written, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->capturedAt, QDateTime(QDate(2025, 3, 14), QTime(12, 0, 0), Qt::UTC));
    // A scene that still carries milliseconds does not equal its saved copy, which has lost them.
    // Code that compares the two has to allow for this.
    EXPECT_NE(*back, scene);

    // A local time is written as the same instant in UTC.
    const QDateTime local(QDate(2025, 3, 14), QTime(14, 26, 53), QTimeZone(2 * 3600));
    // 14:26:53 at two hours ahead of UTC becomes 12:26:53Z.
    EXPECT_EQ(JsonCodec::dateString(local), QStringLiteral("2025-03-14T12:26:53Z"));
}

TEST(Records, EqualityComparesEveryFieldAndRectanglesNormalised)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // Windows from this helper differ only in ordinal and frame, so an inequality can come from
    // nothing else.
    const auto window = [](qint64 ordinal, QRectF rect) {
        return CapturedWindow{QStringLiteral("b"), QStringLiteral("A"), std::nullopt, ordinal, std::nullopt, rect,
            std::nullopt, false, false};
    };
    // One fixed time for both scenes, so that only the order of their windows separates them.
    const QDateTime t = QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    const CapturedWindow w1 = window(0, QRectF(0, 0, 10, 10));
    const CapturedWindow w2 = window(1, QRectF(0, 0, 10, 10));
    struct Case
    {
        const char *what;
        bool equal;
        bool sameHash; // checked only when equal
        std::function<bool()> compare;
        // Left empty in the cases that expect inequality. Calling an empty std::function throws,
        // so the loop must look at the flags first.
        std::function<bool()> hashesMatch;
    };
    // Equal zones are also required to hash alike, hence equal is passed for both flags. The inner
    // lambdas copy x and y, because these parameters are gone by the time the table is run.
    const auto zoneCase = [](const char *what, Zone x, Zone y, bool equal) {
        return Case{what, equal, equal, [=] { return x == y; }, [=] { return qHash(x) == qHash(y); }};
    };
    // Rectangles are normalised first: (1, 1, -0.5, -1) has its corner at 1 - 0.5 = 0.5 and 1 - 1
    // = 0, which makes it (0.5, 0, 0.5, 1). After that the numbers must match exactly. A width of
    // 1 + 1e-13 would pass the approximate comparison of QRectF, but counts as different here.
    // Minus zero equals zero although its bits differ, so a hash over the raw bytes would break
    // the rule that equal records hash alike.
    const Case cases[] = {
        zoneCase("same zone", Zone{a, QRectF(0.5, 0, 0.5, 1), QStringLiteral("Z")},
            Zone{a, QRectF(0.5, 0, 0.5, 1), QStringLiteral("Z")}, true),
        zoneCase("other identifier", Zone{a, QRectF(0, 0, 1, 1), {}}, Zone{b, QRectF(0, 0, 1, 1), {}}, false),
        zoneCase("negative size equals its normal form", Zone{a, QRectF(1, 1, -0.5, -1), {}},
            Zone{a, QRectF(0.5, 0, 0.5, 1), {}}, true),
        zoneCase("minus zero", Zone{a, QRectF(-0.0, 0, 1, 1), {}}, Zone{a, QRectF(0.0, 0, 1, 1), {}}, true),
        zoneCase("no exact match within fuzz", Zone{a, QRectF(0, 0, 1, 1), {}}, Zone{a, QRectF(0, 0, 1 + 1e-13, 1), {}},
            false),
        zoneCase(
            "unnamed vs empty name", Zone{a, QRectF(0, 0, 1, 1), {}}, Zone{a, QRectF(0, 0, 1, 1), QString()}, false),
        {"layouts differ only in autoFill", false, false,
            [=] {
                return Layout{a, QStringLiteral("L"), {}, false} == Layout{a, QStringLiteral("L"), {}, true};
            },
            {}},
        {"layouts differ only in name", false, false,
            [=] {
                return Layout{a, QStringLiteral("L"), {}, false} == Layout{a, QStringLiteral("M"), {}, false};
            },
            {}},
        {"windows differ only in ordinal", false, false, [=] { return w1 == w2; }, {}},
        {"windows with normalised frames", true, true, [=] { return window(0, QRectF(10, 10, -10, -10)) == w1; },
            [=] { return qHash(window(0, QRectF(10, 10, -10, -10))) == qHash(w1); }},
        {"scenes differ only in window order", false, false,
            [=] {
                // The same two windows in reverse order make another scene: the list is compared
                // as a sequence.
                return WindowSession{a, QStringLiteral("S"), t, {w1, w2}, true}
                == WindowSession{a, QStringLiteral("S"), t, {w2, w1}, true};
            },
            {}},
        {"profiles differ only in scene", false, false,
            [=] {
                return DisplayProfile{a, QStringLiteral("P"), {}, std::nullopt}
                == DisplayProfile{a, QStringLiteral("P"), {}, b};
            },
            {}},
        {"rules differ only in target display", false, false,
            [=] {
                // A target without a display and one that names a display differ, even with the
                // same zone index.
                return AppRule{a, QStringLiteral("b"), QStringLiteral("A"), true, AutoPlaceTarget{std::nullopt, 0}}
                == AppRule{a, QStringLiteral("b"), QStringLiteral("A"), true, AutoPlaceTarget{QStringLiteral("D"), 0}};
            },
            {}},
        {"equal space bindings", true, true,
            [=] {
                return SpaceBinding{a, QStringLiteral("D"), 2, b} == SpaceBinding{a, QStringLiteral("D"), 2, b};
            },
            [=] {
                return qHash(SpaceBinding{a, QStringLiteral("D"), 2, b})
                    == qHash(SpaceBinding{a, QStringLiteral("D"), 2, b});
            }},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.compare(), c.equal) << c.what;
        // Unequal records may happen to share a hash, so nothing is asked of theirs.
        if (c.equal && c.sameHash) {
            EXPECT_TRUE(c.hashesMatch()) << c.what;
        }
    }
    // Absent and present optionals hash apart, so sets keep both.
    const QSet<Zone> zones{
        Zone{a, QRectF(0, 0, 1, 1), {}}, Zone{a, QRectF(0, 0, 1, 1), QString()}, Zone{a, QRectF(1, 1, -1, -1), {}}};
    // Three zones go in and two stay: (1, 1, -1, -1) normalises to (0, 0, 1, 1), so the third
    // equals the first, while the one with an empty name remains separate.
    EXPECT_EQ(zones.size(), 2);
}

TEST(Layout, ThreeColumnsHasFreshIdentifiersAndFixedThirds)
{
    const Layout first = Layout::threeColumns();
    // A second call shows what is fixed and what is not: names and rectangles repeat, identifiers
    // do not.
    const Layout second = Layout::threeColumns();
    EXPECT_EQ(first.name, QStringLiteral("Three Columns"));
    EXPECT_FALSE(first.autoFill);
    ASSERT_EQ(first.zones.size(), 3);
    const QStringList names{QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")};
    // The left edges are written out as doubles and compared exactly, as is the width below.
    const double xs[] = {0.0, 0.3333333333333333, 0.6666666666666666};
    // Starts with the identifiers of both layouts, so that these are checked against those of the
    // zones too.
    QSet<QUuid> ids{first.id, second.id};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first.zones[i].name, names[i]);
        EXPECT_EQ(first.zones[i].rect.x(), xs[i]);
        EXPECT_EQ(first.zones[i].rect.width(), 0.3333333333333333);
        EXPECT_EQ(first.zones[i].rect.height(), 1.0);
        EXPECT_EQ(first.zones[i].rect, second.zones[i].rect);
        EXPECT_EQ(first.zones[i].name, second.zones[i].name);
        ids.insert(first.zones[i].id);
        ids.insert(second.zones[i].id);
    }
    // Two layouts and two times three zones: 2 + 6 = 8 distinct identifiers.
    EXPECT_EQ(ids.size(), 8);
    // Needed beside the count: a single null identifier among the eight would still be distinct.
    EXPECT_FALSE(first.id.isNull());
}

TEST(Layout, ZonesInReadingOrder)
{
    struct Case
    {
        const char *what;
        QList<QRectF> stored;
        QList<int> expected; // indices into stored
    };
    // Zones whose tops are at most 0.02 apart belong to one row and go from left to right;
    // otherwise the higher one comes first. In the scrambled grid the upper row is stored at 1
    // (left) and 3 (right), the lower one at 2 and 0, hence {1, 3, 2, 0}. Where neither row nor
    // left edge decides, the stored order remains, so the sort has to be stable.
    const Case cases[] = {
        {"tops 0.01 apart form one row", {QRectF(0.5, 0, 0.5, 1), QRectF(0, 0.01, 0.5, 1)}, {1, 0}},
        {"tops 0.03 apart are two rows", {QRectF(0, 0.03, 0.5, 1), QRectF(0.5, 0, 0.5, 1)}, {1, 0}},
        {"tops exactly 0.02 apart are one row", {QRectF(0.5, 0.0, 0.5, 1), QRectF(0, 0.02, 0.5, 1)}, {1, 0}},
        {"2x2 grid stored scrambled",
            {QRectF(0.5, 0.5, 0.5, 0.5), QRectF(0, 0, 0.5, 0.5), QRectF(0, 0.5, 0.5, 0.5), QRectF(0.5, 0, 0.5, 0.5)},
            {1, 3, 2, 0}},
        {"ties keep the stored order", {QRectF(0, 0, 1, 1), QRectF(0, 0, 0.5, 0.5), QRectF(0, 0.01, 1, 1)}, {0, 1, 2}},
        {"negative sizes compare by their normalised edges", {QRectF(1, 1, -0.5, -0.5), QRectF(0.5, 0, 0.5, 0.5)},
            {1, 0}},
        {"empty", {}, {}},
    };
    for (const Case &c : cases) {
        Layout layout{QUuid::createUuid(), QStringLiteral("L"), {}, false};
        for (const QRectF &rect : c.stored)
            layout.zones.append(Zone{QUuid::createUuid(), rect, std::nullopt});
        // Taken before the call: the expected indices refer to this order, and the last check uses
        // it to show that the layout itself was not rearranged.
        const QList<Zone> stored = layout.zones;
        const QList<Zone> ordered = layout.zonesInReadingOrder();
        // Protects the indexing below. As a fatal check it ends the whole test, so later cases do
        // not run.
        ASSERT_EQ(ordered.size(), c.expected.size()) << c.what;
        // Zones are matched by identifier, which is new for each of them, so the check follows the
        // zone itself and not a rectangle that another might share.
        for (qsizetype i = 0; i < ordered.size(); ++i)
            EXPECT_EQ(ordered[i].id, stored[c.expected[i]].id) << c.what << " position " << i;
        EXPECT_EQ(layout.zones, stored) << c.what;
    }
}

// Tops that each lie within 0.02 of the next make the comparison intransitive; the sort must
// still return every zone exactly once (run under the sanitizers, this also checks bounds).
TEST(Layout, ReadingOrderSurvivesAnIntransitiveChain)
{
    Layout layout{QUuid::createUuid(), QStringLiteral("Chain"), {}, false};
    for (int i = 0; i < 300; ++i) {
        // Tops run from 0 to 36 * 0.015 = 0.54. Neighbouring steps are 0.015 apart and count as
        // one row, but two steps make 0.03 and do not: the first matches the second and the second
        // the third, yet the first does not match the third.
        const double top = (i % 37) * 0.015;
        // Scatters the left edges over 0 to 100/101 in a repeatable way: i = 1 gives 41/101, i = 2
        // gives 82/101. The largest product, 299 * 7919, is about 2.4 million and fits an int.
        const double left = ((i * 7919) % 101) / 101.0;
        layout.zones.append(Zone{QUuid::createUuid(), QRectF(left, top, 0.1, 0.1), std::nullopt});
    }
    // std::sort and std::stable_sort require a consistent ordering; with a comparison like this
    // one their behaviour is undefined, so zonesInReadingOrder must not simply hand it to them.
    const QList<Zone> ordered = layout.zonesInReadingOrder();
    ASSERT_EQ(ordered.size(), layout.zones.size());
    QSet<QUuid> seen;
    for (const Zone &zone : ordered)
        seen.insert(zone.id);
    // The size alone would not reveal one zone lost and another returned twice; as many distinct
    // identifiers as zones rules that out. The order itself is not checked here.
    EXPECT_EQ(seen.size(), layout.zones.size());
}

TEST(DisplayProfile, DisplayUUIDsAreDistinct)
{
    const QUuid l = QUuid::createUuid();
    // Display X is bound twice, to different layouts, and still has to appear once.
    const DisplayProfile profile{QUuid::createUuid(), QStringLiteral("P"),
        {{QStringLiteral("X"), l}, {QStringLiteral("Y"), l}, {QStringLiteral("X"), QUuid::createUuid()}}, std::nullopt};
    EXPECT_EQ(profile.displayUUIDs(), (QSet<QString>{QStringLiteral("X"), QStringLiteral("Y")}));
    // A profile without bindings gives an empty set.
    EXPECT_TRUE(DisplayProfile{}.displayUUIDs().isEmpty());
}
