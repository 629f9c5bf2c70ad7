#pragma once

#include <QObject>
#include <QRect>

// A place on the screen that takes the pointer for the program without drawing anything: over it
// the pointer shows its cursor, and a press there, the motion while the button stays down
// (wherever the pointer goes) and the release come as signals. It stands among the floating
// panels of its level. Without a compositor a window takes the pointer only where it draws, so a
// panel that must look see-through while it waits for a press leaves the pointer to one of these.
class PointerArea : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PointerArea() override = default;

    // In window space (root pixels, top-left origin).
    virtual QRect geometry() const = 0;
    virtual void setGeometry(const QRect &frame) = 0;
    virtual void setCursor(Qt::CursorShape cursor) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;

Q_SIGNALS:
    // They carry no position: the receiver reads the pointer itself.
    void pressed(Qt::MouseButton button);
    void moved();
    void released(Qt::MouseButton button);
};
