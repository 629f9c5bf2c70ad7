#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QRectF>
#include <QString>

#include <optional>

// One window of a scene as it was at capture. `ordinal` is its position among its
// application's windows (from 0), which tells untitled windows apart on restore; `axRect` is in
// global top-left coordinates, `normalizedRect` in fractions of its display's visible frame.
struct CapturedWindow
{
    QString bundleID;
    QString appName;
    std::optional<QString> title;
    qint64 ordinal = 0;
    std::optional<QString> displayUUID;
    QRectF axRect;
    std::optional<QRectF> normalizedRect;
    bool isFullscreen = false;
    bool isMinimized = false;

    static std::optional<CapturedWindow> fromJson(const QJsonValue &json, QString *error = nullptr);
    std::optional<QJsonObject> toJson(QString *error = nullptr) const;

    friend bool operator==(const CapturedWindow &a, const CapturedWindow &b);
    friend bool operator!=(const CapturedWindow &a, const CapturedWindow &b) { return !(a == b); }
};

size_t qHash(const CapturedWindow &window, size_t seed = 0);
