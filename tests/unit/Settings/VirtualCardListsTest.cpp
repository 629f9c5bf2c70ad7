#include "Settings/AppRuleRow.h"
#include "Settings/AppRulesView.h"
#include "Settings/CardList.h"
#include "Settings/CardListModel.h"
#include "Settings/DSLabel.h"
#include "Settings/PageScrollArea.h"
#include "Settings/ProfileRow.h"
#include "Settings/ProfilesView.h"
#include "Settings/SessionsView.h"
#include "support/SettingsPageFixture.h"
#include "support/Settle.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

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

// Lets the layouts settle from the list up to the page's scroll area, a level a turn.
void settleLayouts()
{
    for (int turn = 0; turn < 8; ++turn)
        settle();
}

class LongCardLists : public SettingsPageFixture
{
protected:
    void SetUp() override { addScreen(QStringLiteral("DP-1"), true); }

    // The page in the settings page's scroll area, the size of the settings window's, after a
    // button that stands for the sidebar.
    QWidget *open(const LongPage &page, int records = manyRecords)
    {
        count = records;
        recordRows.clear();
        PageInputs inputs{*store, *sessions, *displays, preferences, sim.windows()};
        page.fill(inputs);
        if (records < manyRecords)
            trim(page);
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        before = new QPushButton(QStringLiteral("Before"), window.get());
        column->addWidget(before);
        area = new PageScrollArea(window.get());
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QWidget *content = page.make(inputs);
        area->setWidget(content);
        column->addWidget(area);
        window->resize(900, 640);
        window->show();
        window->activateWindow();
        settleLayouts();
        return content;
    }

    // Keeps the first `count` records of the page.
    void trim(const LongPage &page)
    {
        if (page.name == std::string("Scenes"))
            sessions->setSessions(sessions->sessions().mid(0, count));
        else if (page.name == std::string("Apps"))
            store->setAppRules(store->appRules().mid(0, count));
        else
            store->setProfiles(store->profiles().mid(0, count));
    }

    // Whether `widget` shows whole inside the page's view.
    bool inView(const QWidget *widget) const
    {
        const QRect at(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        return widget->isVisible() && area->viewport()->rect().contains(at);
    }

    // The record whose card holds `widget`, by the name the card shows; -1 for none.
    int recordOf(const LongPage &page, QWidget *widget, QWidget *content)
    {
        if (recordRows.isEmpty()) {
            for (int row = 0; row < count; ++row)
                recordRows.insert(page.recordName(row), row);
        }
        for (QWidget *card : page.rows(content)) {
            if (!card->isAncestorOf(widget))
                continue;
            for (const QLabel *label : card->findChildren<QLabel *>()) {
                if (const auto found = recordRows.constFind(label->text()); found != recordRows.cend())
                    return *found;
            }
        }
        return -1;
    }

    int count = manyRecords;
    QHash<QString, int> recordRows;
    std::unique_ptr<QWidget> window;
    QPushButton *before = nullptr;
    PageScrollArea *area = nullptr;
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

        // Scrolled to the end, the last records have cards in view, and of the first ones only
        // the first keeps its card (where Tab enters the list). Cards far taller than a layout
        // holds scroll by the page's one bar all the same.
        EXPECT_FALSE(content->findChild<CardList *>()->list()->findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly))
            << "the list has no bar of its own";
        QScrollBar *bar = area->verticalScrollBar();
        EXPECT_GT(bar->maximum(), manyRecords * 20) << "the bar spans all the cards";
        bar->setValue(bar->maximum());
        settle();
        rows = page.rows(content);
        ASSERT_GE(rows.size(), 3);
        EXPECT_TRUE(showsText(rows.last(), page.recordName(manyRecords - 1)));
        EXPECT_TRUE(inView(rows.last()));
        EXPECT_FALSE(showsText(rows.at(1), page.recordName(1)));
        EXPECT_LT(content->findChildren<QWidget *>().size(), fewWidgets);

        // Halfway, the cards in view show consecutive records in order.
        bar->setValue(bar->maximum() / 2);
        settle();
        QList<QWidget *> shown;
        for (QWidget *card : page.rows(content)) {
            const QRect at(card->mapTo(area->viewport(), QPoint(0, 0)), card->size());
            if (area->viewport()->rect().intersects(at))
                shown.append(card);
        }
        ASSERT_GE(shown.size(), 2);
        const int first = recordOf(page, shown.first(), content);
        ASSERT_GT(first, 0);
        for (int i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(showsText(shown.at(i), page.recordName(first + i))) << i;
        window.reset();
        settle();
    }
}

// Tab from before the page enters the list at its first record, even with the page scrolled to
// its end, and walks every record's controls in order, each brought into view, then leaves for the
// page's buttons; Shift+Tab from those walks back from the last record. Short lists and lists far
// taller than a layout alike.
TEST_F(LongCardLists, TabAndShiftTabWalkEveryRecordInOrderFromEitherEnd)
{
    for (const LongPage &page : longPages()) {
        for (const int records : {12, manyRecords}) {
            SCOPED_TRACE(std::string(page.name) + " " + std::to_string(records));
            QWidget *content = open(page, records);
            QScrollBar *bar = area->verticalScrollBar();
            bar->setValue(bar->maximum());
            settle();
            // The page area is the Tab stop before the page, as in the settings window.
            area->setFocus(Qt::TabFocusReason);
            settle();

            // Forward: from the first record through the 12th (or the last of a short list).
            const int walked = std::min(records, 12);
            int record = -1;
            int stops = 0;
            QWidget *focus = nullptr;
            for (int step = 0; step < 200; ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                settle();
                focus = QApplication::focusWidget();
                ASSERT_TRUE(focus);
                EXPECT_TRUE(inView(focus)) << "step " << step << " " << focus->objectName().toStdString();
                const int at = recordOf(page, focus, content);
                if (at < 0 && record < 0)
                    continue; // the page's controls above the list
                if (at < 0)
                    break;
                if (record < 0) {
                    EXPECT_EQ(at, 0) << "Tab enters the list at its first record";
                    record = 0;
                }
                ASSERT_TRUE(at == record || at == record + 1) << "from record " << record << " to " << at;
                record = at;
                ++stops;
                if (records > walked && record == walked)
                    break;
            }
            EXPECT_EQ(record, records > walked ? walked : records - 1);
            EXPECT_GT(stops, record);
            if (records <= walked) {
                // Past the last record, the page's own buttons.
                ASSERT_TRUE(qobject_cast<QAbstractButton *>(focus)) << focus->metaObject()->className();
                EXPECT_EQ(recordOf(page, focus, content), -1);
                EXPECT_TRUE(inView(focus));
            }

            // Backward from the first button below the list: the last record's controls, then
            // the records before it.
            QWidget *below = nullptr;
            for (QPushButton *button : content->findChildren<QPushButton *>()) {
                if (recordOf(page, button, content) < 0 && button->isVisible()
                    && button->mapTo(content, QPoint()).y() > content->height() / 2) {
                    below = button;
                    break;
                }
            }
            ASSERT_TRUE(below);
            bar->setValue(0);
            settle();
            below->setFocus(Qt::TabFocusReason);
            settle();
            record = records - 1;
            for (int step = 0; step < 80; ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
                settle();
                focus = QApplication::focusWidget();
                const int at = recordOf(page, focus, content);
                if (at < 0) {
                    EXPECT_EQ(record, 0) << "Shift+Tab left the list before its first record, for "
                                         << focus->metaObject()->className() << " "
                                         << focus->objectName().toStdString() << " at step " << step;
                    break;
                }
                if (step == 0) {
                    EXPECT_EQ(at, records - 1) << "Shift+Tab enters the list at its last record";
                }
                ASSERT_TRUE(at == record || at == record - 1) << "from record " << record << " to " << at;
                EXPECT_TRUE(inView(focus)) << "record " << at;
                record = at;
            }
            EXPECT_LT(record, records - 1);
            if (records <= walked) {
                EXPECT_EQ(record, 0);
            }
            window.reset();
            settle();
        }
    }
}

// Home and End take the page and its list to either end, and the list's first and last records
// show there.
TEST_F(LongCardLists, HomeAndEndReachBothEndsOfTheList)
{
    for (const LongPage &page : longPages()) {
        for (const int records : {12, manyRecords}) {
            SCOPED_TRACE(std::string(page.name) + " " + std::to_string(records));
            QWidget *content = open(page, records);
            area->setFocus(Qt::TabFocusReason);
            QTest::keyClick(area, Qt::Key_End);
            settle();
            QScrollBar *bar = area->verticalScrollBar();
            EXPECT_EQ(bar->value(), bar->maximum());
            QList<QWidget *> rows = page.rows(content);
            ASSERT_FALSE(rows.isEmpty());
            QWidget *last = nullptr;
            for (QWidget *card : rows) {
                if (showsText(card, page.recordName(records - 1)))
                    last = card;
            }
            ASSERT_TRUE(last) << "the last record has no card at the end";
            EXPECT_TRUE(inView(last));
            for (QPushButton *button : content->findChildren<QPushButton *>()) {
                if (recordOf(page, button, content) < 0 && button->isVisible()) {
                    EXPECT_TRUE(inView(button)) << button->text().toStdString() << " shows at the end";
                }
            }

            // A page up from the end shows records before the last.
            QTest::keyClick(area, Qt::Key_PageUp);
            settle();
            EXPECT_LT(bar->value(), bar->maximum());
            QTest::keyClick(area, Qt::Key_Home);
            settle();
            EXPECT_EQ(bar->value(), 0);
            rows = page.rows(content);
            ASSERT_FALSE(rows.isEmpty());
            EXPECT_TRUE(showsText(rows.first(), page.recordName(0)));
            EXPECT_TRUE(rows.first()->isVisible());
            window.reset();
            settle();
        }
    }
}

