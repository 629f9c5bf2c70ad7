#pragma once

#include <QRect>
#include <QString>

#include <optional>
#include <string>

// A frame as a failure message prints it: "(x, y, w x h)", or "none" where it could not be read.
inline std::string describe(const std::optional<QRect> &r)
{
    if (!r)
        return "none";
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r->x()).arg(r->y()).arg(r->width()).arg(r->height()).toStdString();
}
