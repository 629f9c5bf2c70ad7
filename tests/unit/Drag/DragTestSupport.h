#pragma once

#include "Display/DisplayManager.h"
#include "Drag/DragOverlay.h"
#include "Models/Layout.h"

#include <QList>
#include <QString>
#include <QStringList>

// The zone overlay as the drag monitor sees it: one layout on every display, hit-tested on the
// display's visible frame (minimum edges in, maximum edges out), and a log of what was drawn.
class FakeOverlay final : public DragOverlay
{
public:
    FakeOverlay(const DisplayManager &displays, Layout layout)
        : m_displays(displays)
        , layout(std::move(layout))
    { }

    const DisplayManager &m_displays;
    Layout layout;
    QStringList calls;
    QSet<QUuid> selection;
    // What shows now: "zones <display>", "hint <x,y,w,h> <display>" or "".
    QString showing;

    void show(const QPointF &at) override
    {
        const auto screen = m_displays.screen(at);
        showing = screen ? QStringLiteral("zones ") + screen->name : QString();
        calls.append(QStringLiteral("show"));
    }
    bool updateHover(const QPointF &) override
    {
        calls.append(QStringLiteral("hover"));
        return false;
    }
    std::optional<std::pair<Zone, Screen>> zoneAtCursor(const QPointF &at) override
    {
        const auto screen = m_displays.screen(at);
        if (!screen)
            return std::nullopt;
        const QRectF vf = screen->visibleFrame;
        if (at.x() < vf.left() || at.x() >= vf.right() || at.y() < vf.top() || at.y() >= vf.bottom())
            return std::nullopt;
        const QPointF n((at.x() - vf.left()) / vf.width(), (vf.bottom() - at.y()) / vf.height());
        for (const Zone &zone : layout.zones) {
            if (n.x() >= zone.rect.left() && n.x() < zone.rect.right() && n.y() >= zone.rect.top()
                && n.y() < zone.rect.bottom())
                return std::pair{zone, *screen};
        }
        return std::nullopt;
    }
    std::optional<QUuid> zoneIDAtCursor(const QPointF &at) override
    {
        const auto hit = zoneAtCursor(at);
        return hit ? std::optional(hit->first.id) : std::nullopt;
    }
    std::optional<std::pair<QRectF, Screen>> unionRectForSelection(const QPointF &at) override
    {
        const auto screen = m_displays.screen(at);
        if (selection.isEmpty() || !screen)
            return std::nullopt;
        QRectF united;
        for (const Zone &zone : layout.zones) {
            if (selection.contains(zone.id))
                united = united.isNull() ? zone.rect : united.united(zone.rect);
        }
        if (united.isNull())
            return std::nullopt;
        return std::pair{united, *screen};
    }
    void showFractionHint(const QRectF &rect, const Screen &on) override
    {
        showing = QStringLiteral("hint %1,%2,%3,%4 %5")
                      .arg(rect.x())
                      .arg(rect.y())
                      .arg(rect.width())
                      .arg(rect.height())
                      .arg(on.name);
        calls.append(QStringLiteral("hint"));
    }
    void hide() override
    {
        showing.clear();
        selection.clear();
        calls.append(QStringLiteral("hide"));
    }
    void refreshActivePanel() override { calls.append(QStringLiteral("refresh")); }
    QSet<QUuid> &selectedZoneIDs() override { return selection; }

    qsizetype count(const QString &call) const { return calls.count(call); }
};
