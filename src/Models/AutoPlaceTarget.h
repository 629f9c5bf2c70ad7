#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Where an application's new windows go: a display (absent: the main display) and an index into
// the stored zones of the layout that display shows when the window opens.
struct AutoPlaceTarget
{
    std::optional<QString> displayUUID;
    qint64 zoneIndex = 0;

    static std::optional<AutoPlaceTarget> fromJson(const QJsonValue &json, QString *error = nullptr);
    std::optional<QJsonObject> toJson(QString *error = nullptr) const;

    friend bool operator==(const AutoPlaceTarget &a, const AutoPlaceTarget &b)
    {
        return a.displayUUID == b.displayUUID && a.zoneIndex == b.zoneIndex;
    }
    friend bool operator!=(const AutoPlaceTarget &a, const AutoPlaceTarget &b) { return !(a == b); }
};

size_t qHash(const AutoPlaceTarget &target, size_t seed = 0);
