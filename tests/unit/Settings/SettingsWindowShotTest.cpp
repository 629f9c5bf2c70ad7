#include "Settings/DSAnimation.h"
#include "Settings/SettingsSearch.h"
#include "Settings/SettingsView.h"
#include "support/SimulatedTiling.h"
#include "support/UiCheck.h"
#include "support/ViewStores.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

// The settings window on the program's own pages, brought to a search hit on the Appearance pane.
TEST(SettingsWindow, ZoneGapHitIsScrolledToAndHighlighted)
{
    const UiCheck::AppStyle style;
    // The switch is the process's: whatever ends this test, the next one finds it as it was.
    const auto restore = qScopeGuard([was = DSAnimation::enabled()] { DSAnimation::setEnabled(was); });
    DSAnimation::setEnabled(false);
    ViewStores s;
    SettingsView view(SettingsView::Inputs{s.preferences, s.permission, s.hotkeys, s.store, s.displays, s.sessions,
        s.spaceTracker, s.nav, s.scheduler, s.sim.windows(), {}, {},
        [] { return std::make_unique<NativeTiling>(std::make_unique<SimulatedTiling>()); }, std::nullopt});
    view.resize(1000, 680);
    view.show();
    const QList<SettingsSearchEntry> hits = SettingsSearch::results(QStringLiteral("zone gap"));
    ASSERT_FALSE(hits.isEmpty());
    view.open(hits.first());
    s.scheduler.advance(400ms);
    EXPECT_EQ(view.highlight(), std::optional<QString>(QStringLiteral("zoneGap")));
    UiCheck::screenshot(&view, QSize(1000, 680), QStringLiteral("settings-appearance-zonegap"));
}
