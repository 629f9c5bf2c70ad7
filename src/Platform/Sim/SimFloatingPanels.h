#pragma once

#include "Platform/FloatingPanels.h"
#include "Platform/Sim/SimPointerArea.h"

#include <QList>
#include <QPointer>
#include <QWindow>

// Floating panels for tests: records what each panel was made, and stacks them the way the
// desktop does (by level, the most recently restacked panel on top within a level). The
// compositor is scripted.
class SimFloatingPanels final : public FloatingPanels
{
    Q_OBJECT

public:
    using FloatingPanels::FloatingPanels;

    void adopt(QWindow &window, const Options &options) override;
    void release(QWindow &window) override;
    void restack(QWindow &window) override;
    bool isCompositorRunning() const override { return m_compositor; }
    bool hasKeyboardFocus(const QWindow &window) const override { return m_keyboardFocus == &window; }
    bool grabKeyboard(QWindow &window) override
    {
        if (m_refuseKeyboardGrab)
            return false;
        m_keyboardGrab = &window;
        return true;
    }
    void releaseKeyboard(QWindow &window) override
    {
        if (m_keyboardGrab == &window)
            m_keyboardGrab = nullptr;
    }
    std::unique_ptr<PointerArea> makePointerArea(Level level, const QString &kind) override;
    // The pointer areas made and not yet destroyed, in the order they were made.
    QList<SimPointerArea *> pointerAreas() const;

    // The panel holding the keyboard; none by default.
    const QWindow *keyboardGrab() const { return m_keyboardGrab; }
    // The desktop refuses grabs of the keyboard (another program holds it).
    void setRefuseKeyboardGrab(bool refuse) { m_refuseKeyboardGrab = refuse; }

    void setCompositorRunning(bool running);
    // Where the desktop sends the keyboard's input; none by default.
    void setKeyboardFocus(const QWindow *window) { m_keyboardFocus = window; }

    bool isAdopted(const QWindow &window) const { return options(window) != nullptr; }
    const Options *options(const QWindow &window) const;
    // The adopted panels that are visible, back to front.
    QList<QWindow *> stack() const;

private:
    struct Panel
    {
        QPointer<QWindow> window;
        Options options;
        int raisedAt = 0;
    };

    QList<Panel> m_panels;
    QList<QPointer<SimPointerArea>> m_areas;
    int m_raises = 0;
    bool m_compositor = false;
    QPointer<const QWindow> m_keyboardFocus;
    QPointer<QWindow> m_keyboardGrab;
    bool m_refuseKeyboardGrab = false;
};
