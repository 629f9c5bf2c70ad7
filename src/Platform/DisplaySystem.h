#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

// One monitor as the platform reports it, in window space (X root coordinates, top-left origin,
// y down). DisplayManager turns these into Screens in screen space and gives them their identity.
struct PlatformScreen
{
    QString name; // the monitor's name (RandR monitor or output name)
    QRectF frame; // the monitor's rectangle
    QRectF visibleFrame; // the rectangle less the docks' reserved struts
    bool primary = false;
    QByteArray edid; // raw EDID of the monitor's output; empty for virtual monitors

    friend bool operator==(const PlatformScreen &, const PlatformScreen &) = default;
};

// The connected monitors, the primary first.
class DisplaySystem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~DisplaySystem() override = default;

    virtual QList<PlatformScreen> screens() const = 0;

Q_SIGNALS:
    // Monitors, their geometry or the reserved struts changed; several changes within one turn of
    // the event loop give one signal.
    void screensChanged();
};
