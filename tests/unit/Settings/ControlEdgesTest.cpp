#include "App/Appearance.h"
#include "Editor/SwitchCheckBox.h"
#include "Hotkeys/ShortcutSearchBox.h"
#include "Settings/DesignControls.h"
#include "Settings/DesignSystem.h"
#include "support/UiCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

// A control that only its edge shows (a field, a picker, a switch that is off, a search field, a
// check box) stands 3:1 apart from the surface under it: read from the pixels of the control as
// shown on the page and on a card, in both looks.
namespace ControlEdges {

struct Control
{
    const char *name;
    std::function<QWidget *()> make;
    // Where along its top a straight run of the edge lies, from the control's left; a switch's
    // round ends are smoothed, so it is read above and below instead of at its side.
    int alongTop = 20;
    bool roundEnds = false;
};

QList<Control> controls()
{
    return {
        {"text field", [] { return new QLineEdit(QStringLiteral("1280")); }},
        {"number field", [] {
             auto *spin = new QSpinBox;
             spin->setValue(12);
             return spin;
         }},
        {"picker", [] {
             auto *picker = new QComboBox;
             picker->addItems({QStringLiteral("Shift"), QStringLiteral("Control")});
             return picker;
         }},
        {"switch that is off", [] { return new DSToggle; }, 26, true},
        {"editor switch that is off", [] { return new SwitchCheckBox(QStringLiteral("Auto-fill empty zones")); }, 18,
            true},
        {"check box", [] { return new QCheckBox(QStringLiteral("Snap to grid")); }, 8},
        {"search field", [] { return new DSSearchField(QStringLiteral("Search"), QStringLiteral("Clear search")); }},
        {"shortcut search field", [] {
             return new ShortcutSearchBox(new QLineEdit, new QToolButton, nullptr);
         }},
    };
}

// The strongest of the first pixels inside the control's outline, walking in from `outside`
// (a pixel of the bare surface) along `step`, against that surface.
double edgeContrast(const QImage &shot, QPoint outside, QPoint step, int reach)
{
    const QColor ground = shot.pixelColor(outside);
    double strongest = 1;
    QPoint at = outside;
    for (int i = 0; i < reach; ++i) {
        at += step;
        strongest = std::max(strongest, DS::contrast(shot.pixelColor(at), ground));
    }
    return strongest;
}

} // namespace ControlEdges

TEST(ControlEdges, EveryFieldPickerSwitchAndSearchShowsItsEdge3To1OnThePageAndOnACard)
{
    const UiCheck::AppStyle style;
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (QPalette::ColorRole surface : {QPalette::Window, QPalette::Base}) {
            for (const ControlEdges::Control &c : ControlEdges::controls()) {
                const std::string what = std::string(scheme == Appearance::Scheme::Dark ? "dark " : "light ")
                    + (surface == QPalette::Window ? "page: " : "card: ") + c.name;
                QWidget page;
                auto *row = new QHBoxLayout(&page);
                row->setContentsMargins(16, 16, 16, 16);
                QWidget *control = c.make();
                row->addWidget(control, 0, Qt::AlignLeft | Qt::AlignVCenter);
                UiCheck::applyScheme(&page, scheme);
                page.setBackgroundRole(surface);
                page.setAutoFillBackground(true);
                page.resize(std::max(control->sizeHint().width(), 60) + 32, control->sizeHint().height() + 32);
                page.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&page)) << what;
                const QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
                // The part of the control its edge draws: a switch's track and a check box's box
                // sit a little inside the widget, at its left.
                QRect r(control->mapTo(&page, QPoint(0, 0)), control->size());
                if (qobject_cast<QCheckBox *>(control)) {
                    const QStyleOptionButton probe = [&] {
                        QStyleOptionButton o;
                        o.initFrom(control);
                        return o;
                    }();
                    r = control->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &probe, control)
                            .translated(r.topLeft());
                }
                const int along = r.left() + c.alongTop;
                const double fromTop = ControlEdges::edgeContrast(shot, QPoint(along, r.top() - 6), {0, 1}, 10);
                EXPECT_GE(fromTop, DS::quietContrast) << what << ": its top edge";
                if (c.roundEnds) {
                    const double fromBelow
                        = ControlEdges::edgeContrast(shot, QPoint(along, r.bottom() + 6), {0, -1}, 10);
                    EXPECT_GE(fromBelow, DS::quietContrast) << what << ": its bottom edge";
                } else {
                    const double fromLeft
                        = ControlEdges::edgeContrast(shot, QPoint(r.left() - 6, r.center().y()), {1, 0}, 10);
                    EXPECT_GE(fromLeft, DS::quietContrast) << what << ": its left edge";
                }
            }
        }
    }
}
