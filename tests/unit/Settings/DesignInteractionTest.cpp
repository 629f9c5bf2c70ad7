#include "Editor/HeaderIconButton.h"
#include "Editor/ProminentButton.h"
#include "Editor/QuickStartTile.h"
#include "Editor/SidebarButton.h"
#include "Editor/TemplateButton.h"
#include "Settings/DSFocusFrame.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignControls.h"
#include "Settings/DesignSystem.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace DesignInteraction {

struct Control
{
    const char *name;
    std::function<QAbstractButton *()> make;
};

QList<Control> controls()
{
    const QList<Zone> halves{Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 1), std::nullopt},
        Zone{QUuid::createUuid(), QRectF(0.5, 0, 0.5, 1), std::nullopt}};
    return {
        {"prominent button (Done)", [] { return new ProminentButton(QStringLiteral("Done")); }},
        {"new layout button (+)",
            [] { return new SidebarButton(Symbol::Plus, SidebarButton::Look::newLayout, QStringLiteral("New Layout")); }},
        {"sidebar button",
            [] { return new SidebarButton(Symbol::Trash, SidebarButton::Look::footer, QStringLiteral("Delete")); }},
        {"push button", [] { return new QPushButton(QStringLiteral("Import…")); }},
        {"flat push button (Recheck)",
            [] {
                auto *button = new QPushButton(QStringLiteral("Recheck"));
                button->setFlat(true);
                return button;
            }},
        {"template button", [halves] { return new TemplateButton(QStringLiteral("Halves"), halves); }},
        {"quick start tile", [halves] { return new QuickStartTile(QStringLiteral("Halves"), halves); }},
        {"header button",
            [] {
                return new HeaderIconButton(Symbol::ArrowUturnBackward, QStringLiteral("Undo"), QStringLiteral("Undo"));
            }},
        {"toggle", [] {
             auto *toggle = new DSToggle;
             toggle->setAccessibleName(QStringLiteral("Launch at login"));
             return toggle;
         }},
    };
}

const char *lookName(Appearance::Scheme scheme)
{
    return scheme == Appearance::Scheme::Dark ? "dark" : "light";
}

// The control alone on a page of the look's window colour, with room around it for the ring.
struct Page
{
    QWidget window;
    QAbstractButton *control = nullptr;

    Page(const Control &c, Appearance::Scheme scheme)
    {
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(16, 16, 16, 16);
        control = c.make();
        row->addWidget(control, 0, Qt::AlignCenter);
        UiCheck::applyScheme(&window, scheme);
        window.setAutoFillBackground(true);
        window.resize(qMax(control->sizeHint().width(), 30) + 32, qMax(control->sizeHint().height(), 20) + 32);
        window.show();
        window.activateWindow();
    }

    QImage shot() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRect place() const { return QRect(control->mapTo(&window, QPoint(0, 0)), control->size()); }
};

} // namespace DesignInteraction

using namespace DesignInteraction;

// Tab to a control: a ring shows outside it, a gap of the page between, standing 3:1 apart from
// the page and from the control's own fill; a click shows none.
TEST(DesignInteraction, TheKeyboardFocusRingStandsOutsideEveryControlApartFromPageAndFill)
{
    const UiCheck::AppStyle style;
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (const Control &c : controls()) {
            const std::string what = std::string(lookName(scheme)) + " " + c.name;
            Page page(c, scheme);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&page.window)) << what;
            const QImage rest = page.shot();
            const QRect r = page.place();
            const int x = r.center().x();
            const QColor pageColour = rest.pixelColor(x, r.top() - 10);
            // The control's own fill at rest, just inside its top edge (the page for a flat one).
            const QColor fill = rest.pixelColor(x, r.top() + 4);

            // Tab from the window: the only control takes the focus by the keyboard.
            QTest::keyClick(&page.window, Qt::Key_Tab);
            ASSERT_TRUE(page.control->hasFocus()) << what;
            DSFocusFrame *frame = DSFocusFrame::of(&page.window);
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isVisible(); }, 10000)) << what << ": no ring came";
            const QImage ringed = page.shot();

            // Up from the control's top edge: the ring's strongest pixel, and the page between it
            // and the control.
            int ringRow = -1;
            double strongest = 1;
            for (int y = r.top() - 1; y >= r.top() - 8; --y) {
                const double ratio = DS::contrast(ringed.pixelColor(x, y), pageColour);
                if (ratio > strongest) {
                    strongest = ratio;
                    ringRow = y;
                }
            }
            ASSERT_GE(ringRow, 0) << what << ": nothing changed outside the control";
            const QColor ring = ringed.pixelColor(x, ringRow);
            EXPECT_GE(DS::contrast(ring, pageColour), DS::quietContrast)
                << what << ": ring " << ring.name().toStdString() << " on the page " << pageColour.name().toStdString();
            EXPECT_GE(DS::contrast(ring, fill), DS::quietContrast)
                << what << ": ring " << ring.name().toStdString() << " by the fill " << fill.name().toStdString();
            bool gap = false;
            for (int y = ringRow + 1; y <= r.top() + 1 && !gap; ++y)
                gap = DS::contrast(ringed.pixelColor(x, y), pageColour) < 1.1;
            EXPECT_TRUE(gap) << what << ": no page between the ring and the control";

            // A click keeps the focus there and takes the ring away.
            QTest::mouseClick(page.control, Qt::LeftButton, {}, page.control->rect().center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, 10000)) << what << ": ring after a click";
        }
    }
}

// The pointer over any clickable surface changes it by a clear step: a fill or an edge at least
// 1.3:1 from what it was, over at least as many pixels as an edge has.
TEST(DesignInteraction, EveryClickableSurfaceShowsTheHoverInBothLooks)
{
    const UiCheck::AppStyle style;
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (const Control &c : controls()) {
            const std::string what = std::string(lookName(scheme)) + " " + c.name;
            Page page(c, scheme);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&page.window)) << what;
            // Through the window, as the pointer goes: the control hears it enter.
            QWindow *window = page.window.windowHandle();
            QTest::mouseMove(window, QPoint(2, 2));
            QApplication::processEvents();
            const QImage rest = page.control->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QTest::mouseMove(window, page.place().center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return page.control->underMouse(); }, 10000)) << what;
            int changed = 0;
            QImage hovered;
            const int needed = page.control->width() + page.control->height();
            QTest::qWaitFor(
                [&] {
                    hovered = page.control->grab().toImage().convertToFormat(QImage::Format_RGB32);
                    changed = 0;
                    for (int y = 0; y < rest.height(); ++y) {
                        for (int x = 0; x < rest.width(); ++x) {
                            if (DS::contrast(rest.pixelColor(x, y), hovered.pixelColor(x, y)) >= DS::hoverStep - 0.02)
                                ++changed;
                        }
                    }
                    return changed >= needed;
                },
                5000);
            EXPECT_GE(changed, needed) << what << ": " << changed << " px stepped under the pointer";
        }
    }
}
