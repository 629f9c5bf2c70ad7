#pragma once

#include "Models/Zone.h"

#include <QList>

// A named, ordered set of zones. Indices into `zones` (an app rule's zone index, "move to zone
// N") count in the stored order from 0.
struct Layout
{
    QUuid id;
    QString name;
    QList<Zone> zones;
    bool autoFill = false;

    // "Three Columns": Left, Center, Right, each a third of the width, with fresh identifiers.
    static Layout threeColumns();

    // The zones by rows from the top (tops within 0.02 of each other form one row), then from
    // the left; zones that tie keep their stored order. `zones` itself is left as it is.
    QList<Zone> zonesInReadingOrder() const;

    static std::optional<Layout> fromJson(const QJsonValue &json, QString *error = nullptr);
    std::optional<QJsonObject> toJson(QString *error = nullptr) const;

    friend bool operator==(const Layout &a, const Layout &b);
    friend bool operator!=(const Layout &a, const Layout &b) { return !(a == b); }
};

size_t qHash(const Layout &layout, size_t seed = 0);
