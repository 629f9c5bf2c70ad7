// Floating panels on a real X server follow the compositing manager as it comes and goes.

#include "Platform/X11/X11FloatingPanels.h"
#include "Platform/X11/X11Platform.h"
#include "support/ChildProcess.h"
#include "support/XSession.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(X11FloatingPanels, FollowTheCompositorThroughItsSelection)
{
    XSession x;
    ASSERT_TRUE(x.start()) << x.errorString().toStdString();
    X11Platform platform(x.display().toLocal8Bit());
    ASSERT_TRUE(platform.isConnected());
    X11FloatingPanels &panels = platform.panels();
    EXPECT_FALSE(panels.isCompositorRunning());
    QSignalSpy changed(&panels, &FloatingPanels::compositorChanged);

    ChildProcess::Options options;
    options.environment = x.environment();
    QString error;
    auto compositor = ChildProcess::start({QStringLiteral("xcompmgr")}, options, &error);
    ASSERT_TRUE(compositor) << error.toStdString();
    ASSERT_TRUE(XSession::waitFor([&] { return panels.isCompositorRunning(); }));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_TRUE(changed[0][0].toBool());

    // Killed, it cannot hand its selection back: the server drops it with the client.
    compositor->kill();
    ASSERT_TRUE(XSession::waitFor([&] { return !panels.isCompositorRunning(); }));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_FALSE(changed[1][0].toBool());

    // A panel platform made while one runs sees it at once.
    compositor = ChildProcess::start({QStringLiteral("xcompmgr")}, options, &error);
    ASSERT_TRUE(XSession::waitFor([&] { return panels.isCompositorRunning(); }));
    X11Platform later(x.display().toLocal8Bit());
    EXPECT_TRUE(later.panels().isCompositorRunning());
    compositor->stop();
}
