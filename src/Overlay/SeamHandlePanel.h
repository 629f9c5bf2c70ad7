#pragma once

#include "Overlay/FloatingPanel.h"
#include "Overlay/SeamHandle.h"

class SeamHandleView;

// The floating panel of one seam handle: it takes the mouse (the one panel besides the palette
// that does) but never the focus, so a click on it leaves the active window as it was; the press
// grabs the pointer implicitly, so the drag and its release reach the handle however far the
// pointer goes. Its content is a SeamHandleView filling it.
class SeamHandlePanel final : public FloatingPanel, public SeamHandle
{
    Q_OBJECT

public:
    SeamHandlePanel(FloatingPanels &panels, Scheduler &scheduler, const QString &seamID, const SeamHandle::Look &look);
    ~SeamHandlePanel() override;

    SeamHandleView &view() { return *m_view; }

    // SeamHandle
    QString seamID() const override { return m_seamID; }
    SeamHandle::Look look() const override;
    void setLook(const SeamHandle::Look &look) override;
    QRect frame() const override { return geometry(); }
    void setFrame(const QRect &frame) override;
    void show() override { present(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_seamID;
    SeamHandleView *m_view;
};
