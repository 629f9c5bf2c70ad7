#include "App/MainHeader.h"
#include "App/MainView.h"
#include "App/WindowTint.h"
#include "Settings/DSAnimation.h"
#include "Settings/SettingsView.h"
#include "support/UiCheck.h"
#include "support/ViewStores.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiCheck::pinFont();
        DSAnimation::setEnabled(false);
    }
    void TearDown() override { DSAnimation::setEnabled(true); }

    std::unique_ptr<MainView> make()
    {
        auto view = std::make_unique<MainView>(MainView::Inputs{s.nav, s.store, s.displays, s.preferences, s.permission,
            s.hotkeys, s.sessions, s.spaceTracker, s.scheduler, {}, {}, {}});
        view->resize(1000, 680);
        return view;
    }

    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    ViewStores s;
};

} // namespace

TEST_F(MainViewTest, ClickingTheShownSegmentChangesNothing)
{
    auto view = make();
    view->show();
    DSAnimation::setEnabled(true);
    const QPointer<QWidget> page = view->page();

    click(view->header()->segment(MainSection::layouts));

    EXPECT_EQ(s.nav.section(), MainSection::layouts);
    EXPECT_EQ(view->page(), page.data());
    EXPECT_FALSE(view->header()->isCapsuleMoving());
    EXPECT_FALSE(view->isTransitionRunning());
    EXPECT_TRUE(view->header()->segment(MainSection::layouts)->isChecked());
}

TEST_F(MainViewTest, ClickingTheOtherSegmentAnimatesAndReplacesThePage)
{
    auto view = make();
    view->show();
    DSAnimation::setEnabled(true);
    const QPointer<QWidget> layoutsPage = view->page();

    click(view->header()->segment(MainSection::settings));

    EXPECT_EQ(s.nav.section(), MainSection::settings);
    EXPECT_TRUE(layoutsPage.isNull());
    EXPECT_TRUE(qobject_cast<SettingsView *>(view->page()));
    EXPECT_TRUE(view->header()->isCapsuleMoving());
    EXPECT_TRUE(view->isTransitionRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isTransitionRunning() && !view->header()->isCapsuleMoving(); }));
    EXPECT_TRUE(
        view->header()->capsuleRect().contains(view->header()->segment(MainSection::settings)->geometry().center()
            + view->header()->segment(MainSection::settings)->parentWidget()->pos()));
}

TEST_F(MainViewTest, RoutingFromElsewhereSwitchesAtOnce)
{
    auto view = make();
    view->show();
    DSAnimation::setEnabled(true);
    const QPointer<QWidget> layoutsPage = view->page();

    s.nav.setSection(MainSection::settings);

    EXPECT_TRUE(layoutsPage.isNull());
    EXPECT_TRUE(qobject_cast<SettingsView *>(view->page()));
    EXPECT_FALSE(view->header()->isCapsuleMoving());
    EXPECT_FALSE(view->isTransitionRunning());
    EXPECT_TRUE(view->header()->segment(MainSection::settings)->isChecked());
    EXPECT_FALSE(view->header()->segment(MainSection::layouts)->isChecked());
}

TEST_F(MainViewTest, StatusFollowsTheWindowManager)
{
    auto view = make();
    view->show();
    MainHeader *header = view->header();
    EXPECT_FALSE(header->statusPill()->isVisible());
    EXPECT_TRUE(header->statusFiller()->isVisible());
    EXPECT_EQ(header->statusFiller()->size(), QSize(132, 1));

    s.setTrusted(false);
    EXPECT_TRUE(header->statusPill()->isVisible());
    EXPECT_FALSE(header->statusFiller()->isVisible());
    EXPECT_EQ(header->statusPill()->text(), "No window manager");
    EXPECT_EQ(header->statusPill()->toolTip(),
        "Paneloom needs a compatible window manager to move windows. See Settings → Permissions.");
    EXPECT_EQ(header->statusPill()->focusPolicy(), Qt::NoFocus);

    s.setTrusted(true);
    EXPECT_FALSE(header->statusPill()->isVisible());
    EXPECT_TRUE(header->statusFiller()->isVisible());
}

TEST_F(MainViewTest, TheCustomAccentColoursTheSelectionCapsule)
{
    auto view = make();
    WindowTint::attach(*view, s.preferences);
    const QColor orange(0xFF, 0x95, 0x00);
    s.preferences.setCustomAccent(orange);
    s.preferences.setUseCustomAccent(true);
    view->show();
    QApplication::processEvents();

    const QRectF capsule = view->header()->capsuleRect();
    // Left of the label, at mid height, where the gradient is close to the full accent.
    const QPoint probe(qRound(capsule.left() + 8), qRound(capsule.center().y()));
    const QColor seen = view->grab().toImage().pixelColor(probe);
    EXPECT_NEAR(seen.red(), orange.red(), 24);
    EXPECT_NEAR(seen.green(), orange.green(), 24);
    EXPECT_NEAR(seen.blue(), orange.blue(), 24);

    s.preferences.setUseCustomAccent(false);
    EXPECT_NE(view->palette().color(QPalette::Highlight), orange);
}

TEST_F(MainViewTest, TheWindowKeepsItsMinimumSize)
{
    QMainWindow window;
    auto *view = make().release();
    window.setCentralWidget(view);
    window.show();
    window.resize(600, 400);
    QApplication::processEvents();
    EXPECT_GE(view->width(), 1000);
    EXPECT_GE(view->height(), 660);
}

TEST_F(MainViewTest, SegmentsAreNamedRadioButtonsReachedByTab)
{
    auto view = make();
    view->show();
    for (MainSection section : MainSections::allCases()) {
        QAbstractButton *segment = view->header()->segment(section);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(segment);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->role(), QAccessible::RadioButton);
        EXPECT_EQ(accessible->text(QAccessible::Name), MainSections::title(section));
        EXPECT_EQ(accessible->state().checked, section == s.nav.section());
    }
    s.setTrusted(false);
    for (auto scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        UiCheck::applyScheme(view.get(), scheme);
        EXPECT_EQ(UiCheck::allFaults(view.get()), QStringList());
    }
    // Tab walks from one segment to the other, not only to the checked one.
    view->header()->segment(MainSection::layouts)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->header()->segment(MainSection::settings));
}

TEST_F(MainViewTest, Screenshots)
{
    {
        auto view = make();
        UiCheck::screenshot(view.get(), QSize(1000, 680), QStringLiteral("main-layouts"));
    }
    {
        s.nav.setSection(MainSection::settings);
        s.setTrusted(false);
        auto view = make();
        UiCheck::screenshot(view.get(), QSize(1000, 680), QStringLiteral("main-settings-untrusted"));
    }
    {
        s.setTrusted(true);
        s.nav.setSection(MainSection::layouts);
        s.preferences.setCustomAccent(QColor(0xFF, 0x95, 0x00));
        s.preferences.setUseCustomAccent(true);
        // The scheme is set on a surrounding widget, as the application palette would be; the
        // tint adds only the accent.
        QWidget frame;
        auto *view = make().release();
        view->setParent(&frame);
        WindowTint::attach(*view, s.preferences);
        frame.resize(1000, 680);
        view->setGeometry(0, 0, 1000, 680);
        UiCheck::screenshot(&frame, QSize(1000, 680), QStringLiteral("main-accent-orange"));
    }
}
