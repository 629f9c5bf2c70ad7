#pragma once

#include "Overlay/FloatingPanel.h"
#include "Overlay/SeamHandle.h"
#include "Platform/PointerArea.h"

#include <memory>

class SeamHandleView;

// A seam handle on a floating panel of its own: the panel takes the mouse (the one panel besides
// the palette that does) but never the focus, so a click on it leaves the active window as it
// was; the press grabs the pointer implicitly, so the drag and its release reach the handle
// however far the pointer goes. Its content is a SeamHandleView filling it, whose drag signals
// become the handle's.
//
// Without a compositor a window takes the pointer only where it draws, and whatever it draws is
// opaque: at rest the panel is then not shown at all, and a pointer area over the same place
// (drawing nothing) takes the cursor and the press; during the drag the panel shows the pill
// alone, cut to its shape.
class SeamHandlePanel final : public SeamHandle
{
    Q_OBJECT

public:
    SeamHandlePanel(FloatingPanels &panels, Scheduler &scheduler, const QString &seamID, const SeamHandle::Look &look);
    ~SeamHandlePanel() override;

    FloatingPanel &panel() { return *m_panel; }
    SeamHandleView &view() { return *m_view; }
    PointerArea &pointerArea() { return *m_area; }

    // SeamHandle
    QString seamID() const override { return m_seamID; }
    SeamHandle::Look look() const override;
    void setLook(const SeamHandle::Look &look) override;
    QRect frame() const override { return m_frame; }
    void setFrame(const QRect &frame) override;
    void show() override;

private:
    // Keeps the view filling the panel, whatever resizes it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Shows what the form and the drag ask for: the panel, the pointer area, or both.
    void updateForm();

    QString m_seamID;
    std::unique_ptr<FloatingPanel> m_panel;
    SeamHandleView *m_view;
    std::unique_ptr<PointerArea> m_area;
    QRect m_frame;
    bool m_shown = false;
};
