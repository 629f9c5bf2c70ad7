/*
 * Keeps the adopted panels and the pointer areas in lists that do not own them. m_raises is one
 * counter for all panels: adopt() and restack() stamp a panel with its next value, and stack()
 * sorts by level and then by that stamp. Windows and areas may be destroyed at any time, so the
 * lists hold QPointers and entries that became null are skipped or dropped.
 */
#include "Platform/Sim/SimFloatingPanels.h"

#include <algorithm>

void SimFloatingPanels::adopt(QWindow &window, const Options &options)
{
    // Adopting a panel again replaces its options and puts it on top of its level, instead of
    // listing it twice.
    release(window);
    m_panels.append(Panel{&window, options, ++m_raises});
}

void SimFloatingPanels::release(QWindow &window)
{
    m_panels.removeIf([&window](const Panel &p) { return p.window == &window || !p.window; });
}

void SimFloatingPanels::restack(QWindow &window)
{
    for (Panel &p : m_panels) {
        if (p.window == &window)
            p.raisedAt = ++m_raises;
    }
}

void SimFloatingPanels::setCompositorRunning(bool running)
{
    if (m_compositor == running)
        return;
    m_compositor = running;
    Q_EMIT compositorChanged(running);
}

const FloatingPanels::Options *SimFloatingPanels::options(const QWindow &window) const
{
    for (const Panel &p : m_panels) {
        if (p.window == &window)
            return &p.options;
    }
    return nullptr;
}

QList<QWindow *> SimFloatingPanels::stack() const
{
    QList<Panel> visible;
    for (const Panel &p : m_panels) {
        if (p.window && p.window->isVisible())
            visible.append(p);
    }
    // Back to front: a panel stamped 5 on a lower level still comes before one stamped 2 on a
    // higher level.
    std::stable_sort(visible.begin(), visible.end(), [](const Panel &a, const Panel &b) {
        if (a.options.level != b.options.level)
            return a.options.level < b.options.level;
        return a.raisedAt < b.raisedAt;
    });
    QList<QWindow *> result;
    for (const Panel &p : visible)
        result.append(p.window.data());
    return result;
}

std::unique_ptr<PointerArea> SimFloatingPanels::makePointerArea(Level level, const QString &kind)
{
    auto area = std::make_unique<SimPointerArea>(level, kind);
    m_areas.removeIf([](const QPointer<SimPointerArea> &a) { return !a; });
    m_areas.append(area.get());
    return area;
}

QList<SimPointerArea *> SimFloatingPanels::pointerAreas() const
{
    QList<SimPointerArea *> result;
    for (const QPointer<SimPointerArea> &a : m_areas) {
        if (a)
            result.append(a.data());
    }
    return result;
}
