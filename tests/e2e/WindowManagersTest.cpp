// Placement on each window manager the program supports: the default chords place a focused xlogo
// into the zones of "Three Columns" and fill the display, inside the work area the window manager
// publishes (icewm's task bar and fluxbox's toolbar are panels they draw themselves), exactly,
// learning the window manager's way of placing frames at most once.
#include "support/KeptChords.h"
#include "Logging/Log.h"
#include "Window/ZoneGeometry.h"
#include "support/ChordSession.h"
#include "support/LogCursor.h"

#include <iostream>

namespace {

class ChordsUnder : public ChordSession, public ::testing::WithParamInterface<XSession::WindowManager>
{ };

std::string nameOf(const ::testing::TestParamInfo<XSession::WindowManager> &info)
{
    return XSession::name(info.param).toStdString();
}

// The corrections the window mover learns for a window manager that places frames its own way.
// (A window manager busy elsewhere may not have placed the window yet when the mover looks again,
// which then sends the same request once more: that costs a request, not a correction.)
qsizetype correctionsSince(const LogCursor &log)
{
    return log.messages(Log::ax().category()).filter(QStringLiteral("ignores the gravity")).size();
}

} // namespace

TEST_P(ChordsUnder, ZoneAndFillChordsPlaceTheWindowExactlyInsideTheWorkArea)
{
    // icewm, xfwm4 and fluxbox keep some Ctrl+Alt chords of their own (workspace arrows and
    // more); the program says which it could not take, and the zone and fill chords still work.
    KeptChords::expect(GetParam());
    ASSERT_NO_FATAL_FAILURE(startChords({.manager = GetParam()}));
    const auto area = workArea();
    ASSERT_TRUE(area);
    ASSERT_EQ(displays->screens().size(), 1);
    EXPECT_EQ(ZoneGeometry::visibleAXFrame(platform->displays(), displays->screens().first()), QRectF(*area))
        << "the visible frame leaves out what the window manager keeps for itself";

    auto logo = x.startXlogo(QStringLiteral("300x200+500+300"));
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(focus(logo->window));
    const int third = area->width() / 3;
    const struct
    {
        const char *keys;
        const char *name;
        QRect expected;
    } steps[] = {
        {"ctrl+alt+1", "zone 1", QRect(area->x(), area->y(), third, area->height())},
        {"ctrl+alt+3", "zone 3", QRect(area->x() + 2 * third, area->y(), third, area->height())},
        {"ctrl+alt+f", "fill", *area},
    };
    const LogCursor sinceTheFirst;
    std::optional<LogCursor> afterTheFirst;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        chord(step.keys);
        EXPECT_TRUE(eventually([&] { return x.outerFrame(logo->window) == step.expected; }))
            << "expected " << describe(step.expected) << ", landed at " << describe(x.outerFrame(logo->window))
            << "; the xlogo is window 0x" << std::hex << logo->window << std::dec << "\n"
            << programLog() << x.logs().toStdString();
        EXPECT_TRUE(delayedTasksRan()); // past the re-check
        const auto landed = x.outerFrame(logo->window);
        EXPECT_EQ(landed, step.expected);
        std::cout << "[" << XSession::name(GetParam()).toStdString() << "] " << step.name << ": " << describe(landed)
                  << "\n";
        RecordProperty(step.name, describe(landed));
        if (step.name == steps[0].name)
            afterTheFirst.emplace();
    }
    ASSERT_TRUE(afterTheFirst);
    EXPECT_EQ(correctionsSince(*afterTheFirst), 0) << "after the first move every request goes out corrected";
    EXPECT_LE(correctionsSince(sinceTheFirst), 1);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ChordsUnder,
    ::testing::Values(XSession::WindowManager::Openbox, XSession::WindowManager::IceWM, XSession::WindowManager::Xfwm4,
        XSession::WindowManager::Fluxbox),
    nameOf);
