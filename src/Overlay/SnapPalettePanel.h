#pragma once

#include "Overlay/FloatingPanel.h"

#include <functional>

class QKeyEvent;

// The snap palette's panel: a rounded card at the highest panel level that takes the keyboard
// (the one panel that does) and carries one view. Keys the view passes on reach the key handler;
// losing the keyboard emits resignedKey.
class SnapPalettePanel final : public FloatingPanel
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 14;

    // Answers whether it handled the key.
    using KeyHandler = std::function<bool(QKeyEvent &)>;

    SnapPalettePanel(FloatingPanels &panels, Scheduler &scheduler, QWidget *content, KeyHandler onKeyDown,
        QWidget *parent = nullptr);

Q_SIGNALS:
    // The panel lost the keyboard.
    void resignedKey();

protected:
    QRegion opaqueShape() const override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    KeyHandler m_onKeyDown;
};
