#pragma once

#include "Platform/PointerArea.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>

class DisplaySystem;
class QWindow;

// Panels that float above every ordinary window (overlays, seam handles, the palette): not
// managed by the window manager, never taking the focus, optionally letting clicks through to
// the windows beneath. Panels stack by level, whatever order they were shown in.
//
// Whether a compositor runs decides how a panel may be drawn: only with one are translucent
// pixels blended with what lies beneath. Panels are re-created when that changes.
class FloatingPanels : public QObject
{
    Q_OBJECT

public:
    // Back to front.
    enum class Level { Dimming, SeamHandles, Overlay, Palette };

    struct Options
    {
        Level level = Level::Overlay;
        bool clickThrough = false;
        QString kind; // names the panel for other programs ("Paneloom <kind>")
    };

    using QObject::QObject;

    // Makes `window` a floating panel, before it is first shown. The window stays the caller's;
    // release it before it is destroyed.
    virtual void adopt(QWindow &window, const Options &options) = 0;
    virtual void release(QWindow &window) = 0;
    // Puts a panel that was just shown back in its place among the others, above every
    // ordinary window.
    virtual void restack(QWindow &window) = 0;

    virtual bool isCompositorRunning() const = 0;
    // Whether the keyboard's input goes to `window` right now, as the desktop sees it (not as the
    // toolkit last heard it).
    virtual bool hasKeyboardFocus(const QWindow &window) const = 0;
    // Sends every key to the shown panel `window` without giving it the focus, so the focused
    // window stays active, until releaseKeyboard(). False when the desktop refuses (another
    // program holds the keyboard).
    virtual bool grabKeyboard(QWindow &window) = 0;
    virtual void releaseKeyboard(QWindow &window) = 0;

    // A place that takes the pointer without drawing, stacked with the panels of `level`; hidden
    // until shown. `kind` names it for other programs, as a panel's.
    virtual std::unique_ptr<PointerArea> makePointerArea(Level level, const QString &kind) = 0;

    // The monitors the panels show on come from `displays` (not owned; none: panels go where
    // they are asked).
    void setDisplays(const DisplaySystem *displays);
    // Where a panel asked for at `frame` goes: onto the monitor it shows on, whatever it was
    // asked (a window's frame can be as large as X sizes go, and a native window that large
    // costs gigabytes).
    QRect onMonitor(const QRect &frame, const QPoint &anchor) const;
    // The part of `frame` on the monitor holding `anchor`, else on the monitor `frame` overlaps
    // most; a frame off every monitor keeps its place at no more than the first monitor's size.
    // Without monitors, `frame` itself.
    static QRect onMonitor(const QRect &frame, const QPoint &anchor, const QList<QRect> &monitors);

Q_SIGNALS:
    void compositorChanged(bool running);

private:
    QPointer<const DisplaySystem> m_displays;
};
