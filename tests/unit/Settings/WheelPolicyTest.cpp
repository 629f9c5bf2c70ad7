/*
 * Sends synthetic wheel events to real widgets and compares the value each control holds before
 * and after, first with the focus on a neighbour, then on the control itself. A table pairs each
 * kind of control with a maker and a value reader, so one loop treats them alike. The unfocused
 * turn comes first because both comparisons use the value read before it. A running QApplication
 * is needed, on a platform where a window can become active.
 */
#include "Settings/DSSlider.h"
#include "Settings/WheelPolicy.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One wheel click down over the middle of `widget`; whether it was taken.
bool turnWheel(QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    // The delta is in eighths of a degree: 120 is the usual 15 degree mouse notch, and a negative
    // y turns the wheel towards the user.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    return wheel.isAccepted();
}

} // namespace

// Every kind of control that holds a value keeps it under a wheel until it has the focus, and
// passes that wheel on; once focused it takes the wheel. A scroll bar always does.
TEST(WheelPolicy, OnlyAFocusedControlChangesItsValueUnderTheWheel)
{
    WheelPolicy::install();
    struct Control
    {
        const char *kind;
        std::function<QWidget *()> make;
        std::function<double(QWidget *)> value;
    };
    const auto combo = [] {
        auto *c = new QComboBox;
        c->addItems({QStringLiteral("Default"), QStringLiteral("Main"), QStringLiteral("Side")});
        return c;
    };
    const auto spin = [] {
        auto *s = new QSpinBox;
        s->setRange(0, 10);
        // Mid-range, so a click can move it; at 0 a click down would be clamped and the focused
        // check would fail.
        s->setValue(5);
        return s;
    };
    const auto slider = [] {
        auto *s = new QSlider(Qt::Horizontal);
        s->setRange(0, 10);
        s->setValue(5);
        return s;
    };
    const auto tabs = [] {
        auto *t = new QTabBar;
        t->addTab(QStringLiteral("One"));
        t->addTab(QStringLiteral("Two"));
        return t;
    };
    const QList<Control> controls = {
        {"picker", combo, [](QWidget *w) { return double(static_cast<QComboBox *>(w)->currentIndex()); }},
        {"number field", spin, [](QWidget *w) { return double(static_cast<QSpinBox *>(w)->value()); }},
        {"slider", slider, [](QWidget *w) { return double(static_cast<QSlider *>(w)->value()); }},
        {"design slider",
            [] {
                auto *s = new DSSlider(0.2, 1.5);
                s->setRealValue(1.0);
                return s;
            },
            [](QWidget *w) { return static_cast<DSSlider *>(w)->realValue(); }},
        {"tab row", tabs, [](QWidget *w) { return double(static_cast<QTabBar *>(w)->currentIndex()); }},
    };
    for (const Control &control : controls) {
        SCOPED_TRACE(control.kind);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *other = new QSpinBox;
        layout->addWidget(other);
        QWidget *w = control.make();
        // The layout makes both controls children of the window, which deletes them at the end of
        // each pass.
        layout->addWidget(w);
        window.show();
        window.activateWindow();
        // hasFocus() stays false in an inactive window whatever setFocus() did, so the focus steps
        // below depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        EXPECT_NE(w->focusPolicy(), Qt::WheelFocus) << "the wheel would give it the focus";

        const double before = control.value(w);
        EXPECT_FALSE(turnWheel(w)) << "not passed on";
        EXPECT_EQ(control.value(w), before);

        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
        turnWheel(w);
        EXPECT_NE(control.value(w), before) << "focused, it takes the wheel";
    }

    // Starts at its minimum of 0, so scrolling down shows as a rise, without setFocus() being
    // called on it.
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.show();
    EXPECT_TRUE(turnWheel(&bar));
    EXPECT_GT(bar.value(), 0);
}
