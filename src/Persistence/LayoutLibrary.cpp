#include "Persistence/LayoutLibrary.h"

#include "Models/JsonCodec.h"
#include "Persistence/StoreFile.h"

#include <charconv>
#include <cmath>

namespace {

// The fewest characters any JSON text of `value` that reads back as it takes: its shortest
// digits that read back (no text that reads back has fewer), a minus sign, and for a fraction
// the point ("1.5"), or "0." or "e-" below one ("0.25", "1e-07").
qint64 leastNumberChars(double value)
{
    char text[32];
    const std::to_chars_result written
        = std::to_chars(std::begin(text), std::end(text), value, std::chars_format::scientific);
    if (written.ec != std::errc())
        return 1;
    qint64 digits = 0;
    for (const char *c = text; c != written.ptr && *c != 'e'; ++c)
        digits += *c >= '0' && *c <= '9';
    const double magnitude = std::fabs(value);
    const qint64 fraction = magnitude == std::floor(magnitude) ? 0 : magnitude < 1 ? 2 : 1;
    return std::max<qint64>(1, digits + (std::signbit(value) && value != 0 ? 1 : 0) + fraction);
}

} // namespace

std::optional<LayoutLibrary> LayoutLibrary::decode(const QJsonDocument &document, QString *error)
{
    const QJsonValue root = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    JsonCodec::ObjectReader in(root, error);
    LayoutLibrary library;
    library.layouts = in.list<Layout>("layouts");
    library.profiles = in.optionalList<DisplayProfile>("profiles");
    library.activeProfileID = in.optionalUuid("activeProfileID");
    library.bindings = in.optionalList<DisplayBinding>("bindings");
    library.appRules = in.optionalList<AppRule>("appRules");
    library.spaceBindings = in.optionalList<SpaceBinding>("spaceBindings");
    if (!in.ok())
        return std::nullopt;
    return library;
}

std::optional<QJsonObject> LayoutLibrary::encoded(const QList<Layout> &appended, QString *error) const
{
    JsonCodec::ObjectWriter out(error);
    out.optionalUuid("activeProfileID", activeProfileID);
    out.list("appRules", appRules.value_or(QList<AppRule>{}));
    out.list("layouts", appended.isEmpty() ? layouts : layouts + appended);
    out.list("profiles", profiles.value_or(QList<DisplayProfile>{}));
    out.list("spaceBindings", spaceBindings.value_or(QList<SpaceBinding>{}));
    // QJsonObject keeps its keys sorted, so the file's keys come out in lexicographic order.
    return out.result();
}

qint64 LayoutLibrary::leastSizeWith(const QList<Layout> &appended) const
{
    const auto size = [this](const QList<Layout> &only) -> qint64 {
        LayoutLibrary library = *this;
        library.layouts = only;
        const std::optional<QJsonObject> object = library.encoded({}, nullptr);
        return object ? StoreFile::encoded(QJsonDocument(*object)).size() : 0;
    };
    // The record that takes the fewest bytes: no names, the one-character numbers, and the
    // shorter of the two booleans.
    const auto shortest = [](qsizetype zones) {
        return Layout{QUuid::createUuid(), QString(),
            QList<Zone>(zones, Zone{QUuid::createUuid(), QRectF(0, 0, 1, 1), std::nullopt}), true};
    };
    // A record's text does not depend on its neighbours but for the comma before it, so the
    // first one of a list and each further one add what they add to the shortest records.
    const qint64 none = size({});
    const qint64 one = size({shortest(0)});
    const qint64 firstLayout = one - none;
    const qint64 nextLayout = size({shortest(0), shortest(0)}) - one;
    const qint64 oneZone = size({shortest(1)});
    const qint64 firstZone = oneZone - one;
    const qint64 nextZone = size({shortest(2)}) - oneZone;
    const auto list
        = [](qsizetype count, qint64 first, qint64 next) { return count > 0 ? first + (count - 1) * next : 0; };

    // Names add their characters at least: each takes one byte or more in UTF-8, a surrogate
    // pair four.
    qint64 total = none + list(layouts.size() + appended.size(), firstLayout, nextLayout);
    // The shortest records have numbers of one character each; longer numbers add the rest. A
    // library that is too large by its numbers alone is thereby refused without being written out.
    const auto add = [&](const Layout &layout) {
        total += layout.name.size() + list(layout.zones.size(), firstZone, nextZone);
        for (const Zone &zone : layout.zones) {
            total += zone.name ? zone.name->size() : 0;
            const QRectF &r = zone.rect;
            for (const double number : {r.x(), r.y(), r.width(), r.height()})
                total += leastNumberChars(number) - 1;
        }
    };
    for (const Layout &layout : layouts)
        add(layout);
    for (const Layout &layout : appended)
        add(layout);
    return total;
}
