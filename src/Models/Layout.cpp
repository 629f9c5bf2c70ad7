/*
 * Builds, orders, stores and compares layouts. Reading and writing go through JsonCodec, which
 * passes each zone on to Zone's own fromJson and toJson, so one bad zone fails the whole layout.
 */
#include "Models/Layout.h"

#include "Models/JsonCodec.h"

#include <cmath>

Layout Layout::threeColumns()
{
    const double third = 1.0 / 3.0;
    return Layout{QUuid::createUuid(), QStringLiteral("Three Columns"),
        {
            Zone{QUuid::createUuid(), QRectF(0, 0, third, 1), QStringLiteral("Left")},
            Zone{QUuid::createUuid(), QRectF(third, 0, third, 1), QStringLiteral("Center")},
            Zone{QUuid::createUuid(), QRectF(2.0 / 3.0, 0, third, 1), QStringLiteral("Right")},
        },
        false};
}

QList<Zone> Layout::zonesInReadingOrder() const
{
    const auto before = [](const Zone &a, const Zone &b) {
        const QRectF ra = a.rect.normalized();
        const QRectF rb = b.rect.normalized();
        // Tops at 0.50 and 0.51 count as one row and the left edges decide; at 0.50 and 0.53 the
        // upper zone comes first.
        if (std::fabs(ra.top() - rb.top()) > 0.02)
            return ra.top() < rb.top();
        return ra.left() < rb.left();
    };
    // The comparison is not transitive (a chain of tops each within 0.02 of the next), which
    // std::stable_sort does not allow. A guarded insertion sort stays stable and in bounds
    // whatever the comparison answers; layouts hold a handful of zones.
    QList<Zone> sorted = zones;
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        qsizetype j = i;
        // Walks zone i back past each neighbour it precedes. A tie stops the walk, which keeps the
        // stored order.
        while (j > 0 && before(sorted.at(i), sorted.at(j - 1)))
            --j;
        if (j != i)
            sorted.move(i, j);
    }
    return sorted;
}

std::optional<Layout> Layout::fromJson(const QJsonValue &json, QString *error)
{
    JsonCodec::ObjectReader in(json, error);
    // Braced initialisers run from left to right, so the error names the first bad key in this
    // order.
    Layout layout{in.uuid("id"), in.string("name"), in.list<Zone>("zones"), in.booleanOrFalse("autoFill")};
    if (!in.ok())
        return std::nullopt;
    return layout;
}

std::optional<QJsonObject> Layout::toJson(QString *error) const
{
    JsonCodec::ObjectWriter out(error);
    out.uuid("id", id);
    out.string("name", name);
    out.list("zones", zones);
    out.boolean("autoFill", autoFill);
    return out.result();
}

bool operator==(const Layout &a, const Layout &b)
{
    return a.id == b.id && a.name == b.name && a.zones == b.zones && a.autoFill == b.autoFill;
}

size_t qHash(const Layout &layout, size_t seed)
{
    seed = qHashMulti(seed, layout.id, layout.name);
    // Each zone's hash seeds the next, so the order of zones counts, as it does in ==.
    for (const Zone &zone : layout.zones)
        seed = qHash(zone, seed);
    return qHashMulti(seed, layout.zones.size(), layout.autoFill);
}
