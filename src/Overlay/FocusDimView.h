#pragma once

#include "Platform/Scheduler.h"

#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QWidget>

#include <chrono>
#include <optional>

// Draws focus mode's dimming over its dimmed area (all of it unless told otherwise): black at
// `dimOpacity`, less a rounded cut-out (corner radii min(w/2, 10) and min(h/2, 10)) that stays
// clear. A change of the cut-out repaints
// only the old and the new cut-out, not the display; a glide moves it over 0.22 s, easing in and
// out, on the scheduler.
class FocusDimView : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds glideDuration{220};
    static constexpr double defaultDimOpacity = 0.45;

    FocusDimView(Scheduler &scheduler, QWidget *parent = nullptr);
    ~FocusDimView() override;

    // The cut-out in the view's coordinates; none dims everything. Takes effect with
    // updatePath().
    void setHole(const std::optional<QRectF> &hole) { m_hole = hole; }
    const std::optional<QRectF> &hole() const { return m_hole; }
    // Draws the cut-out of `hole()`, gliding there from where it is drawn now when animated.
    void updatePath(bool animated);

    double dimOpacity() const { return m_dimOpacity; }
    void setDimOpacity(double opacity);
    // What of the view is dimmed, in its coordinates; none: all of it. The edges are the
    // region's own, so areas of neighbouring views meet without a seam or an overlap.
    const std::optional<QRegion> &dimArea() const { return m_dimArea; }
    void setDimArea(const std::optional<QRegion> &area);

    // The cut-out drawn now (mid-glide, where the glide is); empty when there is none.
    QRectF drawnCutOut() const { return m_drawn; }
    bool isGliding() const { return m_glide.has_value(); }

    // The rounded cut-out that `cutOut` stands for.
    static QPainterPath cutOutPath(const QRectF &cutOut);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Glide
    {
        Scheduler::TimerId timer = 0;
        Scheduler::Duration start{};
        QRectF from;
        QRectF to;
    };

    QRectF targetCutOut() const;
    void show(const QRectF &cutOut);
    void stepGlide();
    void stopGlide();

    Scheduler &m_scheduler;
    std::optional<QRectF> m_hole;
    QRectF m_drawn;
    double m_dimOpacity = defaultDimOpacity;
    std::optional<QRegion> m_dimArea;
    std::optional<Glide> m_glide;
};
