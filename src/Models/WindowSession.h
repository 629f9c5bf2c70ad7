#pragma once

#include "Models/CapturedWindow.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

// A scene: a named, time-stamped capture of the windows of all running applications.
// `capturedAt` keeps milliseconds in memory; the scenes file keeps whole seconds (UTC).
struct WindowSession
{
    QUuid id;
    QString name;
    QDateTime capturedAt;
    QList<CapturedWindow> windows;
    bool launchMissingApps = false;

    // Dates in the scenes file's form, JsonCodec::dateString.
    static std::optional<WindowSession> fromJson(const QJsonValue &json, QString *error = nullptr);
    std::optional<QJsonObject> toJson(QString *error = nullptr) const;

    friend bool operator==(const WindowSession &a, const WindowSession &b)
    {
        return a.id == b.id && a.name == b.name && a.capturedAt == b.capturedAt && a.windows == b.windows
            && a.launchMissingApps == b.launchMissingApps;
    }
    friend bool operator!=(const WindowSession &a, const WindowSession &b) { return !(a == b); }
};

size_t qHash(const WindowSession &session, size_t seed = 0);
