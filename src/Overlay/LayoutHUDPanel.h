#pragma once

#include "Overlay/FloatingPanel.h"

#include <QImage>

class LayoutHUDView;

// The panel that carries one display's layout HUD card. It is only as large as the card and
// its shadow, and sits where the card belongs on the display: centred across it, with one third
// of the height the card leaves free above it and two thirds below.
class LayoutHUDPanel final : public FloatingPanel
{
    Q_OBJECT

public:
    // Room around the card for its shadow.
    static constexpr int shadowMargin = 24;

    LayoutHUDPanel(FloatingPanels &panels, Scheduler &scheduler, QWidget *parent = nullptr);

    LayoutHUDView &card() { return *m_card; }
    const LayoutHUDView &card() const { return *m_card; }

    // Sizes the card for its content and places it on a display whose frame is
    // `displayFrame` (window space).
    void place(const QRect &displayFrame);

protected:
    void paintEvent(QPaintEvent *event) override;
    QRegion opaqueShape() const override;

private:
    LayoutHUDView *m_card;
    // The shadow as last drawn, and the card size it was drawn for.
    QImage m_shadow;
    QSize m_shadowFor;
};
