#pragma once

#include "Models/AppRule.h"
#include "Models/DisplayBinding.h"
#include "Models/DisplayProfile.h"
#include "Models/Layout.h"
#include "Models/SpaceBinding.h"

#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The layout library file's document, as read. "bindings" is the single list of display bindings
// of files from before display profiles; it is read for the migration and never written.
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
};
