#include "Settings/DSAnimation.h"
#include "Settings/DSFocusFrame.h"
#include "Settings/DSMenuLook.h"
#include "Settings/DSSegmented.h"
#include "Settings/DesignSystem.h"
#include "support/UiCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainterPath>
#include <QTest>

#include <gtest/gtest.h>

namespace SwitcherRing {

const char *lookName(Appearance::Scheme scheme)
{
    return scheme == Appearance::Scheme::Dark ? "dark" : "light";
}

struct Case
{
    const char *name;
    QStringList titles;
    int chosen;
};

// The switcher alone on a page of the look's window colour, with room around it for the ring.
struct Page
{
    QWidget window;
    DSSegmented *switcher = nullptr;

    Page(const Case &c, Appearance::Scheme scheme)
    {
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(16, 16, 16, 16);
        switcher = new DSSegmented(c.titles);
        switcher->setCurrentIndex(c.chosen);
        row->addWidget(switcher, 0, Qt::AlignCenter);
        UiCheck::applyScheme(&window, scheme);
        window.resize(switcher->sizeHint() + QSize(32, 32));
        window.show();
        window.activateWindow();
    }

    QImage shot() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRect place() const { return QRect(switcher->mapTo(&window, QPoint(0, 0)), switcher->size()); }
};

} // namespace SwitcherRing

// Tab to a switcher of abutting segments (the theme picker, the inspector's unit picker): a ring
// shows outside it, 3:1 apart from the page and the track, and lies over none of its segments.
TEST(DesignInteraction, TheFocusRingOfASwitcherGoesRoundItAndCoversNoSegment)
{
    DSAnimation::setEnabled(false);
    const UiCheck::AppStyle style;
    const SwitcherRing::Case cases[] = {
        {"theme picker", {QStringLiteral("Match system"), QStringLiteral("Light"), QStringLiteral("Dark")}, 1},
        {"unit picker, first chosen", {QStringLiteral("%"), QStringLiteral("px")}, 0},
        {"unit picker, second chosen", {QStringLiteral("%"), QStringLiteral("px")}, 1},
    };
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (const SwitcherRing::Case &c : cases) {
            const std::string what = std::string(SwitcherRing::lookName(scheme)) + " " + c.name;
            SwitcherRing::Page page(c, scheme);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&page.window)) << what;
            const QImage rest = page.shot();
            const QRect r = page.place();

            QTest::keyClick(&page.window, Qt::Key_Tab);
            QAbstractButton *chosen = page.switcher->segment(c.chosen);
            ASSERT_TRUE(chosen->hasFocus()) << what << ": Tab lands on the chosen segment";
            DSFocusFrame *frame = DSFocusFrame::of(&page.window);
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isVisible(); }, 10000)) << what << ": no ring came";
            const QImage ringed = page.shot();

            // Nothing on the switcher's track changed: the ring lies over none of its segments.
            const QPainterPath track = DS::Shape::capsule().path(QRectF(r).adjusted(1, 1, -1, -1));
            int covered = 0;
            QPoint first;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    if (track.contains(QPointF(x + 0.5, y + 0.5)) && rest.pixel(x, y) != ringed.pixel(x, y)
                        && covered++ == 0)
                        first = QPoint(x - r.left(), y - r.top());
                }
            }
            EXPECT_EQ(covered, 0) << what << ": the ring covers " << covered << " px of the switcher, first at "
                                  << first.x() << "," << first.y();

            // Above the chosen segment: the ring, apart from the page and from the track.
            const int x = r.left() + chosen->geometry().center().x();
            const QColor pageColour = rest.pixelColor(x, r.top() - 10);
            const QColor fill = rest.pixelColor(r.left() + r.height() / 2, r.top() + 1);
            double strongest = 1;
            QColor ring;
            for (int y = r.top() - 1; y >= r.top() - 8; --y) {
                const double ratio = DS::contrast(ringed.pixelColor(x, y), pageColour);
                if (ratio > strongest) {
                    strongest = ratio;
                    ring = ringed.pixelColor(x, y);
                }
            }
            EXPECT_GE(strongest, DS::quietContrast)
                << what << ": ring " << ring.name().toStdString() << " on the page " << pageColour.name().toStdString();
            EXPECT_GE(DS::contrast(ring, fill), DS::quietContrast)
                << what << ": ring " << ring.name().toStdString() << " by the track " << fill.name().toStdString();
        }
    }
    DSAnimation::setEnabled(true);
}

// A menu's corners are see-through only while a compositor blends them, whenever its window was
// made: one made while a compositor ran and shown after it stopped fills its square corners, which
// the desktop would otherwise show black.
TEST(DesignInteraction, AMenusCornersAreSeeThroughOnlyWhileACompositorRuns)
{
    const UiCheck::AppStyle style;
    struct Case
    {
        bool compositorWhenMade;
        bool compositorWhenShown;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (const Case &c : cases) {
            const std::string what = std::string(SwitcherRing::lookName(scheme)) + ", compositor when made "
                + (c.compositorWhenMade ? "yes" : "no") + ", when shown " + (c.compositorWhenShown ? "yes" : "no");
            QMenu menu;
            // The look's colours only: a menu fills no background of its own.
            menu.setPalette(Appearance::palette(scheme));
            menu.addAction(QStringLiteral("Edit Layouts…"));
            menu.addAction(QStringLiteral("Quit Paneloom"));
            DSMenuLook::setTranslucentWindows(c.compositorWhenMade);
            menu.ensurePolished();
            menu.winId();
            DSMenuLook::setTranslucentWindows(c.compositorWhenShown);
            menu.popup(QPoint(40, 40));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu)) << what;
            const QImage shot = menu.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            const QColor corner = shot.pixelColor(0, 0);
            if (c.compositorWhenMade && c.compositorWhenShown) {
                EXPECT_EQ(corner.alpha(), 0) << what << ": corner " << corner.name(QColor::HexArgb).toStdString();
            } else {
                EXPECT_EQ(corner.alpha(), 255) << what << ": corner " << corner.name(QColor::HexArgb).toStdString();
                // Square: the corner is the menu's own surface or its edge, never black.
                EXPECT_LT(DS::contrast(corner, DSMenuLook::surface(menu.palette())), DS::quietContrast)
                    << what << ": corner " << corner.name().toStdString() << " by the surface "
                    << DSMenuLook::surface(menu.palette()).name().toStdString();
            }
            menu.close();
        }
    }
    DSMenuLook::setTranslucentWindows(false);
}
