#include "Persistence/LayoutLibrary.h"

#include "Models/JsonCodec.h"
#include "Persistence/StoreFile.h"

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
    const auto add = [&](const Layout &layout) {
        total += layout.name.size() + list(layout.zones.size(), firstZone, nextZone);
        for (const Zone &zone : layout.zones)
            total += zone.name ? zone.name->size() : 0;
    };
    for (const Layout &layout : layouts)
        add(layout);
    for (const Layout &layout : appended)
        add(layout);
    return total;
}
