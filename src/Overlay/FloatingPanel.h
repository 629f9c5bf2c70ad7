#pragma once

#include "Platform/FloatingPanels.h"
#include "Platform/Scheduler.h"

#include <QRegion>
#include <QWidget>

#include <chrono>
#include <optional>

// A top-level widget that floats above every ordinary window as a floating panel: the common
// ground of the overlay, the HUD, the ghost, the seam handles, the focus dimming and the palette.
//
// Without a compositor a translucent window paints black, so a panel is then drawn opaque and
// cut to shape by `opaqueShape()`; with one it is translucent and unmasked. When the compositor
// comes or goes the native window is re-created in the other form (shown again if it was shown,
// unless it was fading out: that fade ends there, hidden).
// Fades animate the window opacity on the scheduler and are instant without a compositor.
class FloatingPanel : public QWidget
{
    Q_OBJECT

public:
    FloatingPanel(FloatingPanels &panels, Scheduler &scheduler, const FloatingPanels::Options &options,
        QWidget *parent = nullptr);
    ~FloatingPanel() override;

    const FloatingPanels::Options &options() const { return m_options; }
    // Whether the panel is drawn translucent (a compositor blends it with what lies beneath).
    bool isTranslucent() const { return m_translucent; }

    // Shows the panel at full opacity in its place among the other panels. A fade under way
    // stops.
    void present();
    // Shows the panel fading in from transparent.
    void fadeIn(std::chrono::milliseconds duration);
    // Fades the panel out and hides it. A present() or fadeIn() before the end wins.
    void fadeOut(std::chrono::milliseconds duration);
    bool isFading() const { return m_fade.has_value(); }
    // Hides at once; a fade under way stops.
    void dismiss();

    // Places the panel at `frame` (window space), cut to the monitor it shows on: the one
    // holding `anchor` (by default the frame's centre). Every panel gets its place here.
    void setPanelGeometry(const QRect &frame, std::optional<QPoint> anchor = std::nullopt);

    // Makes and paints the native window once while hidden, so that the first real show is as
    // quick as later ones.
    void prepare();
    // Makes the window's pixels while hidden and paints them once, so that the first show paints
    // into memory that is ready. They are made again only for a new size, and kept as a shown
    // window keeps them.
    void preparePixels();

Q_SIGNALS:
    // After a fade-out has hidden the panel.
    void fadedOut();
    // After the native window was re-created for a compositor change; subclasses' caches of
    // pixels drawn for the other form are stale.
    void translucencyChanged(bool translucent);

protected:
    // What the opaque (compositor-less) form keeps of the panel; outside it the desktop shows.
    // The default is the whole panel.
    virtual QRegion opaqueShape() const;
    // Subclasses call this when the shape changes.
    void updateShape();

    void resizeEvent(QResizeEvent *event) override;

private:
    struct Fade
    {
        Scheduler::TimerId timer = 0;
        Scheduler::Duration start{};
        Scheduler::Duration duration{};
        qreal from = 0;
        qreal to = 0;
    };

    // Made once, and again after a compositor change; known to the desktop's panels.
    void makeNativeWindow();
    void applyForm();
    void rebuildNativeWindow();
    void startFade(qreal from, qreal to, std::chrono::milliseconds duration);
    void stepFade();
    void stopFade();
    void restack();

    FloatingPanels &m_panels;
    Scheduler &m_scheduler;
    FloatingPanels::Options m_options;
    bool m_translucent = false;
    bool m_adopted = false;
    std::optional<Fade> m_fade;
};
