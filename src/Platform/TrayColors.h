#pragma once

#include <QColor>
#include <QObject>

#include <optional>

// What the system tray says about the colours of its panel, so a tray icon can read on it.
class TrayColors : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The colour the tray asks its icons to draw in, when the running tray publishes one.
    virtual std::optional<QColor> foreground() const = 0;
};
