#include "App/ShellOverlays.h"

#include "Overlay/FocusDimPanel.h"
#include "Overlay/FocusDimView.h"
#include "support/ViewStores.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

template<typename T>
QList<T *> shown()
{
    QList<T *> result;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(widget); t && t->isVisible())
            result << t;
    }
    return result;
}

template<typename T>
qsizetype existing()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qsizetype count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<T *>(widget) != nullptr;
    return count;
}

struct Overlays
{
    ViewStores s;
    std::unique_ptr<ShellOverlays> overlays;

    Overlays()
    {
        s.sim.addScreen(QRectF(0, 0, 1920, 1080));
        s.displays.refresh();
        s.sim.panels().setCompositorRunning(true);
        overlays = std::make_unique<ShellOverlays>(s.preferences, s.displays, s.store, s.scheduler, s.sim.panels());
    }
};

} // namespace

TEST(ShellOverlays, FocusModeTogglesDimmingPanelsAndRecoloursThem)
{
    Overlays o;
    o.s.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
    QList<bool> heard;
    o.overlays->focusMode().onChange = [&](bool on) { heard << on; };

    o.overlays->toggleFocusMode();
    EXPECT_TRUE(o.overlays->isFocusModeOn());
    const QList<FocusDimPanel *> panels = shown<FocusDimPanel>();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0]->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(panels[0]->dimView().drawnCutOut(), QRectF(100, 50, 800, 600));
    EXPECT_EQ(o.s.sim.panels().stack(), QList<QWindow *>{panels[0]->windowHandle()});

    o.s.preferences.setFocusDimOpacity(0.7);
    o.overlays->applyFocusDimOpacity();
    EXPECT_EQ(panels[0]->dimView().dimOpacity(), 0.7);

    o.overlays->toggleFocusMode();
    EXPECT_FALSE(o.overlays->isFocusModeOn());
    EXPECT_EQ(heard, (QList<bool>{true, false}));
    o.s.scheduler.advance(FocusModeController::fadeOutDuration + 50ms);
    EXPECT_EQ(existing<FocusDimPanel>(), 0) << "faded out and gone";
}
