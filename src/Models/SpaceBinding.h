#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

// Ties one workspace of one display (its ordinal among that display's workspaces, from 1) to a
// layout.
struct SpaceBinding
{
    QUuid id;
    QString displayUUID;
    qint64 spaceOrdinal = 0;
    QUuid layoutID;

    static std::optional<SpaceBinding> fromJson(const QJsonValue &json, QString *error = nullptr);
    std::optional<QJsonObject> toJson(QString *error = nullptr) const;

    friend bool operator==(const SpaceBinding &a, const SpaceBinding &b)
    {
        return a.id == b.id && a.displayUUID == b.displayUUID && a.spaceOrdinal == b.spaceOrdinal
            && a.layoutID == b.layoutID;
    }
    friend bool operator!=(const SpaceBinding &a, const SpaceBinding &b) { return !(a == b); }
};

size_t qHash(const SpaceBinding &binding, size_t seed = 0);
