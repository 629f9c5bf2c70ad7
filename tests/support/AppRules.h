#pragma once

#include "Models/AppRule.h"

#include <QString>
#include <QUuid>

// App rules as the tests give them to a layout store.
namespace AppRules {

// A new rule that places the new windows of `appId` into the stored zone `zone` of the layout the
// main display shows.
inline AppRule placing(const QString &appId, const QString &appName, qint64 zone)
{
    AppRule rule;
    rule.id = QUuid::createUuid();
    rule.bundleID = appId;
    rule.appName = appName;
    rule.autoPlace = AutoPlaceTarget{std::nullopt, zone};
    return rule;
}

// A new rule that keeps the windows of `appId` out of drag snapping and auto-fill.
inline AppRule ignoring(const QString &appId, const QString &appName)
{
    AppRule rule;
    rule.id = QUuid::createUuid();
    rule.bundleID = appId;
    rule.appName = appName;
    rule.ignore = true;
    return rule;
}

} // namespace AppRules
