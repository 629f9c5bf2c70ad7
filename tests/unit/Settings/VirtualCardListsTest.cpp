#include "Settings/AppRuleRow.h"
#include "Settings/AppRulesView.h"
#include "Settings/CardListModel.h"
#include "Settings/DSLabel.h"
#include "Settings/ProfileRow.h"
#include "Settings/ProfilesView.h"
#include "Settings/SessionsView.h"
#include "support/SettingsPageFixture.h"
#include "support/Settle.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

constexpr int manyRecords = 10000;
// Far fewer than one widget per record: only the cards in and near view exist.
constexpr int fewWidgets = 1500;

// What the pages are built over.
struct PageInputs
{
    LayoutStore &store;
    SessionStore &sessions;
    DisplayManager &displays;
    Preferences &preferences;
    const WindowSystem &windows;
};

// A page with thousands of records, in a scroll area as the settings window holds it.
struct LongPage
{
    const char *name;
    std::function<void(PageInputs &)> fill;
    std::function<QWidget *(PageInputs &)> make;
    std::function<CardListModel *(QWidget *)> model;
    std::function<QList<QWidget *>(QWidget *)> rows;
    // The name the record in `row` shows.
    std::function<QString(int row)> recordName;
};

template<typename Row>
QList<QWidget *> widgetsOf(const QList<Row *> &rows)
{
    return QList<QWidget *>(rows.cbegin(), rows.cend());
}

const QList<LongPage> &longPages()
{
    static const QList<LongPage> pages = {
        {"Scenes",
            [](PageInputs &f) {
                QList<WindowSession> scenes;
                const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
                for (int i = 0; i < manyRecords; ++i)
                    scenes.append(WindowSession{QUuid::createUuid(), QStringLiteral("Scene %1").arg(i), start, {}, false});
                f.sessions.setSessions(scenes);
            },
            [](PageInputs &f) -> QWidget * {
                return new SessionsView(f.sessions, [](const QString &) {}, [](const WindowSession &) {});
            },
            [](QWidget *page) { return static_cast<SessionsView *>(page)->model(); },
            [](QWidget *page) { return static_cast<SessionsView *>(page)->rows(); },
            [](int row) { return QStringLiteral("Scene %1").arg(row); }},
        {"Apps",
            [](PageInputs &f) {
                QList<AppRule> rules;
                for (int i = 0; i < manyRecords; ++i)
                    rules.append(AppRule{QUuid::createUuid(), QStringLiteral("org.example.App%1").arg(i),
                        QStringLiteral("App %1").arg(i), i % 2 == 0, std::nullopt});
                f.store.setAppRules(rules);
            },
            [](PageInputs &f) -> QWidget * { return new AppRulesView(f.store, f.displays, f.windows, {}); },
            [](QWidget *page) { return static_cast<AppRulesView *>(page)->model(); },
            [](QWidget *page) { return widgetsOf(static_cast<AppRulesView *>(page)->rows()); },
            [](int row) { return QStringLiteral("App %1").arg(row); }},
        {"Profiles",
            [](PageInputs &f) {
                QList<DisplayProfile> profiles;
                for (int i = 0; i < manyRecords; ++i)
                    profiles.append(DisplayProfile{QUuid::createUuid(), QStringLiteral("Profile %1").arg(i), {}, std::nullopt});
                f.store.setProfiles(profiles);
            },
            [](PageInputs &f) -> QWidget * {
                return new ProfilesView(f.store, f.displays, f.preferences, f.sessions);
            },
            [](QWidget *page) { return static_cast<ProfilesView *>(page)->model(); },
            [](QWidget *page) { return widgetsOf(static_cast<ProfilesView *>(page)->rows()); },
            [](int row) { return QStringLiteral("Profile %1").arg(row); }},
    };
    return pages;
}

bool showsText(const QWidget *card, const QString &text)
{
    for (const QLabel *label : card->findChildren<QLabel *>()) {
        if (label->text() == text)
            return true;
    }
    return false;
}

// The N of the "Scene N" a card shows, or -1.
int sceneNumber(const QWidget *card)
{
    const QString prefix = QStringLiteral("Scene ");
    for (const QLabel *label : card->findChildren<QLabel *>()) {
        bool ok = false;
        const int n = label->text().startsWith(prefix) ? label->text().mid(prefix.size()).toInt(&ok) : -1;
        if (ok)
            return n;
    }
    return -1;
}

class LongCardLists : public SettingsPageFixture
{
protected:
    void SetUp() override { addScreen(QStringLiteral("DP-1"), true); }

    // The page in a scroll area of a window the size of the settings window.
    QWidget *open(const LongPage &page)
    {
        PageInputs inputs{*store, *sessions, *displays, preferences, sim.windows()};
        page.fill(inputs);
        area = std::make_unique<QScrollArea>();
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QWidget *content = page.make(inputs);
        area->setWidget(content);
        area->resize(900, 600);
        area->show();
        settle();
        return content;
    }

    std::unique_ptr<QScrollArea> area;
};

} // namespace

TEST_F(LongCardLists, MakeCardsOnlyForTheRecordsInViewAndFollowTheScrollBar)
{
    for (const LongPage &page : longPages()) {
        SCOPED_TRACE(page.name);
        QWidget *content = open(page);
        EXPECT_EQ(page.model(content)->rowCount(), manyRecords);
        EXPECT_LT(content->findChildren<QWidget *>().size(), fewWidgets);
        QList<QWidget *> rows = page.rows(content);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_TRUE(showsText(rows.first(), page.recordName(0)));

        // Scrolled to the end, the last records have cards, and the first ones have none left.
        // Cards far taller than the window scroll by the list's own bar.
        QScrollBar *bar = content->findChild<QScrollBar *>();
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_GT(bar->maximum(), manyRecords * 20) << "the bar spans all the cards";
        bar->setValue(bar->maximum());
        settle();
        rows = page.rows(content);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_TRUE(showsText(rows.last(), page.recordName(manyRecords - 1)));
        EXPECT_FALSE(showsText(rows.first(), page.recordName(0)));
        EXPECT_LT(content->findChildren<QWidget *>().size(), fewWidgets);
        EXPECT_TRUE(rows.last()->parentWidget()->rect().intersects(rows.last()->geometry()));

        // Halfway, the cards show consecutive records in order.
        bar->setValue(bar->maximum() / 2);
        settle();
        rows = page.rows(content);
        ASSERT_GE(rows.size(), 2);
        int first = -1;
        for (int row = 0; row < manyRecords && first < 0; ++row) {
            if (showsText(rows.first(), page.recordName(row)))
                first = row;
        }
        ASSERT_GT(first, 0);
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_TRUE(showsText(rows.at(i), page.recordName(first + i))) << i;
        area.reset();
        settle();
    }
}

// Tab from a card's last control goes to the next card's first one, also for cards made after the
// page opened (which join the window's Tab chain at its end), and brings them into view.
TEST_F(LongCardLists, TabWalksTheCardsInOrderAsTheyScrollIn)
{
    const LongPage &page = longPages().first();
    QWidget *content = open(page);
    area->activateWindow();
    QList<QWidget *> rows = page.rows(content);
    ASSERT_FALSE(rows.isEmpty());
    QWidget *start = rows.first()->findChild<QWidget *>(QStringLiteral("run"));
    ASSERT_TRUE(start);
    start->setFocus(Qt::TabFocusReason);
    int lastRun = 0;
    // Far enough that the walk goes past the cards made when the page opened.
    for (int step = 0; step < 3 * 40; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        if (focus->objectName() != QStringLiteral("run"))
            continue;
        const int row = sceneNumber(focus->parentWidget());
        ASSERT_EQ(row, lastRun + 1);
        lastRun = row;
        QWidget *list = focus->parentWidget()->parentWidget();
        const QRect shown(focus->mapTo(list, QPoint(0, 0)), focus->size());
        EXPECT_TRUE(list->rect().contains(shown)) << row;
    }
    EXPECT_GT(lastRun, 20);
}
