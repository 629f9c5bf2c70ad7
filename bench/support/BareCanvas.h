#pragma once

#include "Models/Layout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>

#include <vector>

// The bare frame the editor's drag benchmarks compare against: a layout's zones filled in a plain
// widget, shifted a little with every frame so that each repaint draws anew.
class BareCanvas : public QWidget
{
public:
    explicit BareCanvas(const Layout &layout)
        : m_layout(layout)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Draws `count` frames, each shifted, repainted and its events handled, and appends each
    // frame's milliseconds to `ms`.
    void drawFrames(int count, std::vector<double> &ms)
    {
        QElapsedTimer timer;
        for (int i = 0; i < count; ++i) {
            timer.start();
            ++m_frame;
            update();
            QApplication::processEvents();
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        for (const Zone &z : m_layout.zones) {
            const QRectF r = z.rect;
            p.fillRect(QRectF(r.x() * width() + m_frame % 7, r.y() * height(), r.width() * width() - 4,
                           r.height() * height() - 4),
                palette().color(QPalette::Highlight));
        }
    }

private:
    Layout m_layout;
    int m_frame = 0;
};
