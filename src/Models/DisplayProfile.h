#pragma once

#include "Models/DisplayBinding.h"

#include <QList>
#include <QSet>

// A named set of display bindings that is switched as a whole. The bindings are not
// de-duplicated: lookups take the first binding of a display.
struct DisplayProfile
{
    QUuid id;
    QString name;
    QList<DisplayBinding> bindings;
    std::optional<QUuid> autoRestoreSessionID;

    // The distinct displays the profile binds.
    QSet<QString> displayUUIDs() const;

    static std::optional<DisplayProfile> fromJson(const QJsonValue &json, QString *error = nullptr);
    std::optional<QJsonObject> toJson(QString *error = nullptr) const;

    friend bool operator==(const DisplayProfile &a, const DisplayProfile &b)
    {
        return a.id == b.id && a.name == b.name && a.bindings == b.bindings
            && a.autoRestoreSessionID == b.autoRestoreSessionID;
    }
    friend bool operator!=(const DisplayProfile &a, const DisplayProfile &b) { return !(a == b); }
};

size_t qHash(const DisplayProfile &profile, size_t seed = 0);

// "New Profile", else "New Profile 2", 3, … : the first name no profile has yet.
QString nextUntitledProfileName(const QList<DisplayProfile> &profiles);
