#pragma once

#include "EditorFixture.h"

#include "Editor/LayoutCanvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

// A canvas in a window of its own, sized so that the card is 1000 × 1000 at (24, 18) on a
// square preview: one pixel is 0.001 of the display.
class CanvasFixture : public EditorFixture
{
public:
    LayoutCanvas &canvasFor(const QList<Layout> &layouts, QSize size = QSize(1048, 1036))
    {
        window.reset(); // the previous canvas refers to the state that editor() replaces
        editor(layouts).setPreviewAspect(PreviewAspect::square);
        window = std::make_unique<QWidget>();
        canvas = new LayoutCanvas(*state, window.get());
        canvas->resize(size);
        window->resize(size);
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        saves = 0;
        return *canvas;
    }

    // A point of the display, in fractions, on the canvas.
    static QPointF at(double x, double y) { return QPointF(24 + 1000 * x, 18 + 1000 * y); }

    void mouse(QEvent::Type type, const QPointF &p, Qt::MouseButtons held)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, canvas->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    void press(const QPointF &p) { mouse(QEvent::MouseButtonPress, p, Qt::LeftButton); }
    void moveTo(const QPointF &p) { mouse(QEvent::MouseMove, p, Qt::LeftButton); }
    void release(const QPointF &p) { mouse(QEvent::MouseButtonRelease, p, Qt::NoButton); }
    void drag(const QPointF &from, const QList<QPointF> &through)
    {
        press(from);
        for (const QPointF &p : through)
            moveTo(p);
        release(through.isEmpty() ? from : through.last());
    }

    ~CanvasFixture() override { window.reset(); }

    std::unique_ptr<QWidget> window;
    LayoutCanvas *canvas = nullptr;
};
