#pragma once

#include "Overlay/FloatingPanel.h"

#include <functional>

class QKeyEvent;

// The snap palette's panel: a rounded card at the highest panel level that takes the keyboard
// (the one panel that does) and carries one view. Keys the view passes on reach `onKeyDown`;
// losing the keyboard calls `onResignKey`.
class SnapPalettePanel final : public FloatingPanel
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 14;

    SnapPalettePanel(FloatingPanels &panels, Scheduler &scheduler, QWidget *content, QWidget *parent = nullptr);

    // Answers whether it handled the key.
    std::function<bool(QKeyEvent &)> onKeyDown;
    std::function<void()> onResignKey;

protected:
    QRegion opaqueShape() const override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
