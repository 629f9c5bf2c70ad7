#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

// One rectangle of a layout, in fractions of a display's visible frame: origin at the top-left
// of the visible frame, y downward, (0, 0, 1, 1) the whole frame. Values are kept as they come;
// the code that turns a zone into a window frame judges them.
struct Zone
{
    QUuid id;
    QRectF rect;
    std::optional<QString> name;

    static std::optional<Zone> fromJson(const QJsonValue &json, QString *error = nullptr);
    std::optional<QJsonObject> toJson(QString *error = nullptr) const;

    friend bool operator==(const Zone &a, const Zone &b);
    friend bool operator!=(const Zone &a, const Zone &b) { return !(a == b); }
};

size_t qHash(const Zone &zone, size_t seed = 0);
