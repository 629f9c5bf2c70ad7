#include "Settings/CardList.h"
#include "Settings/DSAnimation.h"
#include "Settings/DesignStyle.h"
#include "Settings/ProfileRow.h"
#include "Settings/SettingsView.h"
#include "support/SimulatedTiling.h"
#include "support/UiCheck.h"
#include "support/ViewStores.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QSize windowSize(1000, 700);

// Every settings page, in the program's style, with enough in its lists to scroll.
class SettingsPageShots : public ::testing::Test
{
protected:
    SettingsPageShots()
    {
        DSAnimation::setEnabled(false);
        QApplication::setStyle(new DesignStyle);
        for (int i = 0; i < 6; ++i) {
            s.store.upsert(AppRule{QUuid::createUuid(), QStringLiteral("org.example.app%1").arg(i),
                QStringLiteral("App %1").arg(i), i % 2 == 0, std::nullopt});
            s.store.addProfileCopyingActiveBindings(QStringLiteral("Profile %1").arg(i), false);
            s.sessions.upsert(WindowSession{QUuid::createUuid(), QStringLiteral("Scene %1").arg(i),
                QDateTime(QDate(2026, 3, 1), QTime(9, i)), {}, false});
        }
        view = std::make_unique<SettingsView>(SettingsView::Inputs{s.preferences, s.permission, s.hotkeys, s.store,
            s.displays, s.sessions, s.spaceTracker, s.nav, s.scheduler, {}, {},
            [] { return std::make_unique<NativeTiling>(std::make_unique<SimulatedTiling>()); }, std::nullopt});
    }
    ~SettingsPageShots() override
    {
        view.reset();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        DSAnimation::setEnabled(true);
    }

    void show(SettingsSection section, Appearance::Scheme scheme)
    {
        UiCheck::applyScheme(view.get(), scheme);
        s.nav.setSettingsSection(section);
        view->resize(windowSize);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QApplication::processEvents();
    }

    // What the window shows now, as painted, without painting it again.
    QImage shown() const
    {
        return view->windowHandle()->screen()->grabWindow(view->winId()).toImage().convertToFormat(
            QImage::Format_RGB32);
    }

    ViewStores s;
    std::unique_ptr<SettingsView> view;
};

QString lookName(Appearance::Scheme scheme)
{
    return scheme == Appearance::Scheme::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

const QList<std::pair<SettingsSection, const char *>> sections{
    {SettingsSection::general, "general"},
    {SettingsSection::appearance, "appearance"},
    {SettingsSection::shortcuts, "shortcuts"},
    {SettingsSection::apps, "apps"},
    {SettingsSection::profiles, "profiles"},
    {SettingsSection::spaces, "workspaces"},
    {SettingsSection::sessions, "scenes"},
    {SettingsSection::permissions, "permissions"},
    {SettingsSection::diagnostics, "diagnostics"},
};

} // namespace

TEST_F(SettingsPageShots, EveryPageDrawsItsControlsInTheDesignSystemsLookInLightAndDark)
{
    QDir().mkpath(UiCheck::shotsFolder());
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (const auto &[section, name] : sections) {
            const QString shot = QStringLiteral("settings-page-%1-%2").arg(QLatin1String(name), lookName(scheme));
            show(section, scheme);
            EXPECT_EQ(view->scrollArea()->verticalScrollBar()->value(), 0) << shot.toStdString() << " opens at its top";
            const QStringList faults = UiCheck::defaultDrawnControls(view.get());
            EXPECT_TRUE(faults.isEmpty()) << shot.toStdString() << ":\n" << faults.join(u'\n').toStdString();
            EXPECT_TRUE(view->grab().save(UiCheck::shotsFolder() + u'/' + shot + QStringLiteral(".png")));
        }
    }
}

TEST_F(SettingsPageShots, ASectionOpensAtItsTopAfterAnotherWasScrolled)
{
    show(SettingsSection::appearance, Appearance::Scheme::Light);
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page should be longer than the window";
    bar->setValue(bar->maximum());
    s.nav.setSettingsSection(SettingsSection::general);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(SettingsPageShots, AShorterPageLeavesNothingOfTheLongerOneBelowIt)
{
    struct Switch
    {
        SettingsSection from, to;
    };
    const QList<Switch> switches{
        {SettingsSection::profiles, SettingsSection::permissions},
        {SettingsSection::spaces, SettingsSection::sessions},
        {SettingsSection::apps, SettingsSection::sessions},
        {SettingsSection::diagnostics, SettingsSection::permissions},
    };
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (const Switch &change : switches) {
            show(change.from, scheme);
            s.nav.setSettingsSection(change.to);
            QApplication::processEvents();
            // A blinking text cursor is no stale pixel.
            if (QWidget *focused = view->focusWidget())
                focused->clearFocus();
            QApplication::processEvents();
            const QImage painted = shown();
            const QImage fresh = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(painted.size(), fresh.size());
            int stale = 0;
            int firstRow = -1;
            for (int y = 0; y < fresh.height(); ++y) {
                for (int x = 0; x < fresh.width(); ++x) {
                    if (painted.pixel(x, y) != fresh.pixel(x, y)) {
                        ++stale;
                        if (firstRow < 0)
                            firstRow = y;
                    }
                }
            }
            if (stale) {
                painted.save(UiCheck::shotsFolder() + QStringLiteral("/stale-%1-%2.png").arg(int(change.to)).arg(lookName(scheme)));
                fresh.save(UiCheck::shotsFolder() + QStringLiteral("/fresh-%1-%2.png").arg(int(change.to)).arg(lookName(scheme)));
            }
            EXPECT_EQ(stale, 0) << int(change.from) << " → " << int(change.to) << " in " << lookName(scheme).toStdString()
                                << ": differing pixels from row " << firstRow;
        }
    }
}

TEST_F(SettingsPageShots, AListGrowsInThePagesOneScrollAreaAndShowsAnItemAddedWhileOpen)
{
    struct Case
    {
        SettingsSection section;
        std::function<void()> add;
        // Where the new card lands: the page is first scrolled away from there.
        bool landsAtTop = false;
    };
    const QList<Case> cases{
        {SettingsSection::apps,
            [&] {
                s.store.upsert(AppRule{QUuid::createUuid(), QStringLiteral("org.example.new"),
                    QStringLiteral("New App"), false, std::nullopt});
            }},
        {SettingsSection::profiles,
            [&] { s.store.addProfileCopyingActiveBindings(QStringLiteral("Newest"), false); }},
        {SettingsSection::sessions,
            [&] {
                // Scenes are listed newest capture first.
                s.sessions.upsert(WindowSession{QUuid::createUuid(), QStringLiteral("Newest"),
                    QDateTime(QDate(2026, 3, 2), QTime(8, 0)), {}, false});
            },
            true},
    };
    for (const Case &c : cases) {
        show(c.section, Appearance::Scheme::Light);
        view->resize(1000, 560);
        QApplication::processEvents();
        QScrollBar *bar = view->scrollArea()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << int(c.section) << ": the page should be longer than the window";
        bar->setValue(c.landsAtTop ? bar->maximum() : 0);
        ASSERT_NE(view->page(), nullptr);
        EXPECT_TRUE(view->page()->findChildren<QScrollArea *>().isEmpty())
            << int(c.section) << ": the list scrolls inside the page";
        auto *list = view->page()->findChild<CardList *>();
        ASSERT_NE(list, nullptr) << int(c.section);
        const QList<QWidget *> before = list->list()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        c.add();
        // A card joins the list shown, once control is back in the event loop.
        QApplication::processEvents();
        QWidget *added = nullptr;
        for (QWidget *card : list->list()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!before.contains(card) && !card->isHidden())
                added = card;
        }
        ASSERT_NE(added, nullptr) << int(c.section);
        QWidget *viewport = view->scrollArea()->viewport();
        QTRY_VERIFY_WITH_TIMEOUT(
            viewport->rect().contains(QRect(added->mapTo(viewport, QPoint(0, 0)), added->size())), 5000);
    }
}
