#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

// Ties one display (by its UUID string, compared byte for byte) to one layout.
struct DisplayBinding
{
    QString displayUUID;
    QUuid layoutID;

    static std::optional<DisplayBinding> fromJson(const QJsonValue &json, QString *error = nullptr);
    std::optional<QJsonObject> toJson(QString *error = nullptr) const;

    friend bool operator==(const DisplayBinding &a, const DisplayBinding &b)
    {
        return a.displayUUID == b.displayUUID && a.layoutID == b.layoutID;
    }
    friend bool operator!=(const DisplayBinding &a, const DisplayBinding &b) { return !(a == b); }
};

size_t qHash(const DisplayBinding &binding, size_t seed = 0);
