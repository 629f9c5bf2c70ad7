// The desktop a file manager draws (a full-screen window of type DESKTOP) is never the target of a
// chord, even while it has the focus.
#include "support/ChordSession.h"
#include "support/LogCursor.h"

#include <QLoggingCategory>

using namespace std::chrono_literals;

namespace {

class DesktopElements : public ChordSession
{
protected:
    void SetUp() override
    {
        // Each key's handling is a debug entry: the mark that a chord has been acted on.
        QLoggingCategory::setFilterRules(QStringLiteral("com.orvaneapp.paneloom.hotkeys.actions.debug=true"));
    }
    void TearDown() override
    {
        ChordSession::TearDown();
        QLoggingCategory::setFilterRules(QString());
    }
};

} // namespace

TEST_F(DesktopElements, AFocusedDesktopWindowIsNotMovedByTheChords)
{
    ASSERT_NO_FATAL_FAILURE(startChords());
    auto desktop = x.startTypedWindows(
        QStringLiteral("pl-desktop"), {QStringLiteral("desktop"), QStringLiteral("1920x1080+0+0")});
    ASSERT_TRUE(desktop) << x.errorString().toStdString();
    const auto before = x.outerFrame(desktop->window);
    ASSERT_EQ(before, QRect(0, 0, 1920, 1080));
    ASSERT_NO_FATAL_FAILURE(focus(desktop->window));
    for (const char *keys : {"ctrl+alt+1", "ctrl+alt+m", "ctrl+alt+f"}) {
        SCOPED_TRACE(keys);
        const LogCursor log;
        chord(keys);
        // Acted on, and whatever the action set off for later has run too.
        ASSERT_TRUE(eventually(
            [&] { return !log.messages(Log::hotkeyActions().category(), Log::Level::Debug).isEmpty(); }, 10s));
        ASSERT_TRUE(delayedTasksRan(10s));
        EXPECT_EQ(x.outerFrame(desktop->window), before) << describe(x.outerFrame(desktop->window));
    }

    // An ordinary window of the same session is still placed by the same chord.
    auto logo = x.startXlogo();
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(focus(logo->window));
    chord("ctrl+alt+1");
    EXPECT_TRUE(eventually([&] { return x.outerFrame(logo->window) == QRect(0, 0, 640, 1080); }))
        << describe(x.outerFrame(logo->window));
    EXPECT_EQ(x.outerFrame(desktop->window), before);
}
