#include "App/WindowHost.h"

#include "ShellFakes.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

// A window dropped just before the program ends must not outlive the host: its content reads
// stores the host's owner destroys right after it.
TEST(WindowHost, ADroppedOnboardingWindowGoesWithTheHostEvenBeforeTheEventLoopRuns)
{
    CallLog log;
    FakeApplication application(log);
    MainNavigation navigation;
    QPointer<QWidget> dropped;
    {
        WindowHost::Contents contents;
        contents.onboarding = [] { return new QLabel(QStringLiteral("welcome")); };
        WindowHost host(application, navigation, contents);
        host.showOnboarding();
        dropped = host.onboardingWindow();
        ASSERT_TRUE(dropped);
        host.dropOnboarding();
        EXPECT_EQ(host.onboardingWindow(), nullptr);
        EXPECT_TRUE(dropped) << "deleted only once the close has been delivered";

        // A second window dropped after the first was deleted by the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dropped);
        host.showOnboarding();
        dropped = host.onboardingWindow();
        host.dropOnboarding();
    }
    EXPECT_FALSE(dropped);
}
