#pragma once

#include "Models/AutoPlaceTarget.h"

#include <QUuid>

// How the program treats one application, by its application identifier (`bundleID`): `ignore`
// keeps its windows out of drag snapping and auto-fill; `autoPlace` (which still applies when
// ignored) places its new windows into a zone.
struct AppRule
{
    QUuid id;
    QString bundleID;
    QString appName;
    bool ignore = false;
    std::optional<AutoPlaceTarget> autoPlace;

    static std::optional<AppRule> fromJson(const QJsonValue &json, QString *error = nullptr);
    std::optional<QJsonObject> toJson(QString *error = nullptr) const;

    friend bool operator==(const AppRule &a, const AppRule &b)
    {
        return a.id == b.id && a.bundleID == b.bundleID && a.appName == b.appName && a.ignore == b.ignore
            && a.autoPlace == b.autoPlace;
    }
    friend bool operator!=(const AppRule &a, const AppRule &b) { return !(a == b); }
};

size_t qHash(const AppRule &rule, size_t seed = 0);
