/*
 * Checks the window that tells the user whether a window manager was found: its status text, its
 * recheck button, its collapsible section and the contrast of its texts. The tests set the
 * starting state through ViewStores::setTrusted before they build the view, then drive it with
 * clicks and read its widgets back.
 */
#include "Permissions/OnboardingView.h"
#include "support/UiCheck.h"
#include "support/ViewStores.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(OnboardingView, StatusFollowsTheWindowManagerAndRecheckLooksAgain)
{
    UiCheck::pinFont();
    ViewStores s;
    s.setTrusted(false);
    OnboardingView view(s.permission, s.preferences);
    view.show();
    EXPECT_EQ(view.width(), 520);
    EXPECT_EQ(view.statusLabel()->text(), "Waiting…");

    // Recheck finds a window manager that started since the last poll.
    s.sim.startWindowManager();
    // The test doesn't wait for a poll, so the click itself has to bring the permission and the
    // label up to date.
    QTest::mouseClick(view.recheckButton(), Qt::LeftButton);
    EXPECT_TRUE(s.permission.isTrusted());
    EXPECT_EQ(view.statusLabel()->text(), "Found");
    // Only the channels are compared, so the shade may change as long as green outweighs red.
    const QColor green = view.statusLabel()->palette().color(QPalette::WindowText);
    EXPECT_GT(green.green(), green.red());

    for (QPushButton *button : view.findChildren<QPushButton *>())
        EXPECT_NE(button->text(), "Reset Accessibility entry & re-prompt");
    // findChildren searches all levels below the view, so a push button nested in an inner widget
    // would count too.
    EXPECT_EQ(view.findChildren<QPushButton *>().size(), 1) << "Recheck is the only button";
}

TEST(OnboardingView, EveryTextReadsInBothLooksWhileWaitingAndOnceFound)
{
    UiCheck::pinFont();
    const UiCheck::AppStyle style;
    ViewStores s;
    for (const bool found : {false, true}) {
        // The state is set before a fresh view is built, so nothing shown while waiting carries
        // over into the found pass.
        s.setTrusted(found);
        OnboardingView view(s.permission, s.preferences);
        view.show();
        // The section starts collapsed; it is opened so that its texts are on the screenshots and
        // get measured as well.
        view.disclosureButton()->click();
        const UiCheck::Shots shots = UiCheck::screenshot(
            &view, view.size(), found ? QStringLiteral("onboarding-found") : QStringLiteral("onboarding-waiting"));
        for (const auto &[look, shot] : {std::pair{"light", shots.light}, std::pair{"dark", shots.dark}}) {
            const QStringList faults = UiCheck::lowContrastTexts(&view, shot);
            EXPECT_TRUE(faults.isEmpty()) << look << ", found " << found << ":\n" << faults.join(u'\n').toStdString();
        }
    }
}

TEST(OnboardingView, DisclosureStartsCollapsedAndGrowsTheWindow)
{
    UiCheck::pinFont();
    ViewStores s;
    s.setTrusted(false);
    OnboardingView view(s.permission, s.preferences);
    view.show();
    EXPECT_FALSE(view.disclosureButton()->isChecked());
    EXPECT_FALSE(view.disclosureContent()->isVisible());
    const int collapsed = view.height();
    UiCheck::screenshot(&view, view.size(), QStringLiteral("onboarding-collapsed"));

    view.disclosureButton()->click();
    EXPECT_TRUE(view.disclosureContent()->isVisible());
    EXPECT_GT(view.height(), collapsed);
    // Opening the section may add height only; the width stays at the 520 it has when collapsed.
    EXPECT_EQ(view.width(), 520);
    EXPECT_EQ(UiCheck::allFaults(&view), QStringList());
    UiCheck::screenshot(&view, view.size(), QStringLiteral("onboarding-expanded"));
}
