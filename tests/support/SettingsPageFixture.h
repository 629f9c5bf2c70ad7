#pragma once

#include "Display/DisplayManager.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Platform/Sim/SimPlatform.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// What the settings pages are built with: the stores in a private folder, preferences, and a
// simulated desktop whose screens the display manager follows.
class SettingsPageFixture : public ::testing::Test
{
protected:
    SettingsPageFixture()
    {
        // No desktop entries: an application id is its WM_CLASS class, its name that too.
        qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toLocal8Bit());
        store = std::make_unique<LayoutStore>(dir.filePath(QStringLiteral("Paneloom/library.json")));
        sessions = std::make_unique<SessionStore>(dir.filePath(QStringLiteral("Paneloom/sessions.json")));
        displays = std::make_unique<DisplayManager>(sim.displays());
    }

    // A screen whose UUID comes from its output name; without a name it has none.
    void addScreen(const QString &name, bool primary = false)
    {
        PlatformScreen screen;
        screen.name = name;
        screen.frame = screen.visibleFrame = QRectF(1920.0 * screens.size(), 0, 1920, 1080);
        screen.primary = primary;
        screens.append(screen);
        sim.setScreens(screens);
        displays->refresh();
    }

    void clearScreens()
    {
        screens.clear();
        sim.setScreens(screens);
        displays->refresh();
    }

    QString uuidOf(qsizetype index) const { return displays->screens().at(index).displayUUID.value_or(QString()); }

    Layout layout(const QString &name, QList<Zone> zones)
    {
        Layout l{QUuid::createUuid(), name, std::move(zones), false};
        store->upsert(l);
        return l;
    }

    // Chooses the entry `index` of a picker as the user does.
    static void choose(QComboBox *combo, int index)
    {
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    // The texts of the labels within `root` that show while it does.
    static QStringList labelTexts(QWidget *root)
    {
        QStringList texts;
        for (const QLabel *label : root->findChildren<QLabel *>()) {
            if (label->isVisibleTo(root))
                texts.append(label->text());
        }
        return texts;
    }

    static Zone zone(double x, double w, std::optional<QString> name = std::nullopt)
    {
        return Zone{QUuid::createUuid(), QRectF(x, 0, w, 1), std::move(name)};
    }

    QTemporaryDir dir;
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
    UserDefaults defaults{QString()};
    Preferences preferences{defaults};
    std::unique_ptr<LayoutStore> store;
    std::unique_ptr<SessionStore> sessions;
    std::unique_ptr<DisplayManager> displays;
    QList<PlatformScreen> screens;
};
