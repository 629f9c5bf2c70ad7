#pragma once

#include "Window/ZoneSeams.h"

#include <QColor>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

// A grab handle over one seam, as the zone resize controller drives it: a thin panel that takes
// the mouse, shows a resize cursor and turns a press, the drags that follow and the release into
// three signals. The controller places it; the handle draws itself.
class SeamHandle : public QObject
{
    Q_OBJECT

public:
    struct Look
    {
        ZoneSeams::Axis axis = ZoneSeams::Axis::vertical;
        QColor accent;
        double opacity = 1.0; // alpha of the pill drawn while dragging

        friend bool operator==(const Look &, const Look &) = default;
    };

    using QObject::QObject;
    ~SeamHandle() override = default;

    // The id of the seam the handle stands for (ZoneSeams::Seam::id).
    virtual QString seamID() const = 0;
    virtual Look look() const = 0;
    virtual void setLook(const Look &look) = 0;
    // In window space (root pixels, top-left origin).
    virtual QRect frame() const = 0;
    virtual void setFrame(const QRect &frame) = 0;
    // Puts the handle on screen above ordinary windows, without activating anything.
    virtual void show() = 0;

Q_SIGNALS:
    // Emitted synchronously from the handle's mouse events; they carry no position, since the
    // receiver reads the pointer itself.
    void dragBegan();
    void dragMoved();
    void dragEnded();
};

// Makes the handles; the controller owns what it makes and destroys a handle to remove it.
class SeamHandleFactory
{
public:
    virtual ~SeamHandleFactory() = default;
    virtual std::unique_ptr<SeamHandle> makeHandle(const QString &seamID, const SeamHandle::Look &look) = 0;
};
