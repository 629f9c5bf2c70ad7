#pragma once

#include "Models/AppRule.h"
#include "Models/DisplayBinding.h"
#include "Models/DisplayProfile.h"
#include "Models/Layout.h"
#include "Models/SpaceBinding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The layout library file's document: as read, or as the store holds it (plain values, which a
// worker may read while the store goes on). "bindings" is the single list of display bindings of
// files from before display profiles; it is read for the migration and never written.
struct LayoutLibrary
{
    QList<Layout> layouts;
    std::optional<QList<DisplayProfile>> profiles;
    std::optional<QUuid> activeProfileID;
    std::optional<QList<DisplayBinding>> bindings;
    std::optional<QList<AppRule>> appRules;
    std::optional<QList<SpaceBinding>> spaceBindings;

    // None, with `error` saying what was wrong, when a member is not what it should be.
    static std::optional<LayoutLibrary> decode(const QJsonDocument &document, QString *error);
    // The document the store writes, with `appended` after the layouts; none, with `error`
    // saying where, when a number cannot be written as JSON. Absent lists are written empty.
    std::optional<QJsonObject> encoded(const QList<Layout> &appended, QString *error) const;
    // The fewest bytes the file with `appended` can take (StoreFile::encoded), found without
    // writing it out: never more than the file would take.
    qint64 leastSizeWith(const QList<Layout> &appended) const;

    friend bool operator==(const LayoutLibrary &, const LayoutLibrary &) = default;
};
