#include "Models/AppRule.h"
#include "Models/DisplayProfile.h"
#include "Models/WindowSession.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "support/DesktopInput.h"
#include "support/MainWindowSession.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace RunningProgram;
using namespace DesktopInput;

// The settings pages that list records (Scenes, Apps, Profiles) with far more records than fit, as
// a keyboard user, a wheel and a screen reader meet them in the real program: Tab reaches every
// record's controls in order and brings each into view; Home, End, the page keys and the wheel
// reach both ends of a list of 100,000 scenes, whose last scene runs, renames and deletes; and a
// profile's scene picker over 100,000 scenes chooses the last one. Read back over AT-SPI, from the
// stored files and from the program's log.
namespace {

using Element = AccessibleTree::Element;

const QString libraryFile = QStringLiteral(".local/share/Paneloom/library.json");
const QString scenesFile = QStringLiteral(".local/share/Paneloom/sessions.json");

bool isRadio(const Element &e, const QString &name)
{
    return e.name == name && e.role == QStringLiteral("radio button");
}

QList<WindowSession> scenes(int count)
{
    QList<WindowSession> list;
    list.reserve(count);
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i)
        list.append(WindowSession{QUuid::createUuid(), QStringLiteral("Scene %1").arg(i), start, {}, false});
    return list;
}

// A page that lists records: its sidebar row, how its records are named and stored, and the first
// button below the list.
struct ListPage
{
    const char *section;
    const char *recordPrefix; // "Scene " for "Scene 12"
    const char *footer;
    std::function<void(const QTemporaryDir &home, int count)> seed;
};

const QList<ListPage> &listPages()
{
    static const QList<ListPage> pages = {
        {"Scenes", "Scene ", "Save Scene…",
            [](const QTemporaryDir &home, int count) {
                SessionStore store(home.filePath(scenesFile));
                store.setSessions(scenes(count));
                store.save();
            }},
        {"Apps", "App ", "Add an App…",
            [](const QTemporaryDir &home, int count) {
                LayoutStore store(home.filePath(libraryFile));
                QList<AppRule> rules;
                for (int i = 0; i < count; ++i)
                    rules.append(AppRule{QUuid::createUuid(), QStringLiteral("org.example.App%1").arg(i),
                        QStringLiteral("App %1").arg(i), false, std::nullopt});
                store.setAppRules(rules);
                store.save();
            }},
        {"Profiles", "Profile ", "Create Profile from Current Setup",
            [](const QTemporaryDir &home, int count) {
                LayoutStore store(home.filePath(libraryFile));
                QList<DisplayProfile> profiles;
                for (int i = 0; i < count; ++i)
                    profiles.append(
                        DisplayProfile{QUuid::createUuid(), QStringLiteral("Profile %1").arg(i), {}, std::nullopt});
                store.setProfiles(profiles);
                store.save();
            }},
    };
    return pages;
}

class LongLists : public AccessibleMainWindowTest
{
protected:
    // Starts the program over `seed` and shows the settings page of `section`.
    void openOn(const QString &section, const std::function<void(const QTemporaryDir &home)> &seed)
    {
        ASSERT_NO_FATAL_FAILURE(open(seed));
        ASSERT_TRUE(AccessibleTree::doAction(
            pid, [](const Element &e) { return isRadio(e, QStringLiteral("Settings")); }, {}, 20s))
            << context();
        ASSERT_TRUE(AccessibleTree::doAction(pid, [&](const Element &e) { return isRadio(e, section); })) << context();
        const auto area = AccessibleTree::find(pid, [&](const Element &e) { return isPageArea(e, section); }, 30s);
        ASSERT_TRUE(area) << context();
        pageArea = area->extents;
    }

    // The page's scroll area reads as the section shown.
    static bool isPageArea(const Element &e, const QString &section)
    {
        return e.name == section && (e.role == QStringLiteral("filler") || e.role == QStringLiteral("scroll pane"));
    }

    // Whether `e` is a stop on the page, not beside it (the sidebar) and not the page's area itself.
    bool onPage(const Element &e) const
    {
        return pageArea.intersects(e.extents) && e.extents.left() >= pageArea.left() && e.extents != pageArea;
    }

    // Whether `e` shows whole inside the page's area.
    bool inView(const Element &e) const { return pageArea.contains(e.extents); }

    // The records' name labels showing now, by record number.
    QMap<int, Element> recordLabels(const QString &prefix) const
    {
        const QRegularExpression name(QStringLiteral("^%1(\\d+)$").arg(QRegularExpression::escape(prefix)));
        QMap<int, Element> found;
        for (const Element &e : AccessibleTree::findAll(pid, [&](const Element &e) {
                 return e.role == QStringLiteral("label") && name.match(e.name).hasMatch();
             })) {
            found.insert(name.match(e.name).captured(1).toInt(), e);
        }
        return found;
    }

    // The record whose group holds the focused element, as a screen reader names it when the
    // focus arrives; -1 outside every record.
    static int recordHolding(const QString &prefix, const Element &focused)
    {
        const QRegularExpression name(QStringLiteral("^%1(\\d+)$").arg(QRegularExpression::escape(prefix)));
        for (const QString &holder : focused.within) {
            if (const QRegularExpressionMatch match = name.match(holder); match.hasMatch())
                return match.captured(1).toInt();
        }
        return -1;
    }

    // Waits until a label named `name` shows inside the page's area.
    bool showsInView(const QString &name, std::chrono::milliseconds timeout = 20s) const
    {
        return waitUntil(
            [&] {
                return !AccessibleTree::findAll(pid, [&](const Element &e) {
                    return e.name == name && inView(e);
                }).isEmpty();
            },
            timeout);
    }

    // The controls named `name` on the same line as the label named `label`.
    std::optional<Element> onLineOf(const QString &label, const QString &name) const
    {
        const auto line = AccessibleTree::findNamed(pid, label, QStringLiteral("label"), 10s);
        if (!line)
            return std::nullopt;
        for (const Element &e : AccessibleTree::findAll(pid, [&](const Element &e) { return e.name == name; })) {
            if (e.extents.top() <= line->extents.center().y() && e.extents.bottom() >= line->extents.center().y())
                return e;
        }
        return std::nullopt;
    }

    // Tab stops from the focused element until `until` accepts one, at most `most`.
    QList<Element> walk(AccessibleTree::FocusFollower &focus, const QString &key, int most,
        const std::function<bool(const Element &)> &until)
    {
        QList<Element> stops;
        for (int step = 0; step < most; ++step) {
            DesktopInput::key(x, key);
            const std::optional<Element> next = focus.next();
            if (!next)
                break;
            stops.append(*next);
            if (until(*next))
                break;
        }
        return stops;
    }

    QRect pageArea;
};

class LongListTab : public LongLists, public ::testing::WithParamInterface<ListPage>
{ };

} // namespace

// From the page's sidebar row, Tab goes onto the page to the first record's controls,
// then every record's in order, each in view when it has the focus, and only then to the page's
// buttons; Shift+Tab from the first of those goes back to the last record.
TEST_P(LongListTab, TabReachesEveryRecordInOrderAndEachComesIntoView)
{
    const ListPage &page = GetParam();
    constexpr int records = 20;
    const QString section = QString::fromLatin1(page.section);
    const QString prefix = QString::fromUtf8(page.recordPrefix);
    const QString footer = QString::fromUtf8(page.footer);
    ASSERT_NO_FATAL_FAILURE(openOn(section, [&](const QTemporaryDir &home) { page.seed(home, records); }));
    ASSERT_TRUE(showsInView(prefix + QStringLiteral("0"))) << context();

    AccessibleTree::FocusFollower focus(pid);
    const auto row = AccessibleTree::find(pid, [&](const Element &e) { return isRadio(e, section); });
    ASSERT_TRUE(row) << context();
    click(x, row->extents.center());
    ASSERT_TRUE(AccessibleTree::find(pid, [&](const Element &e) { return e.focused && isRadio(e, section); }))
        << context();
    focus.forget();

    // Past the sidebar's rows onto the page.
    const QList<Element> toPage = walk(focus, QStringLiteral("Tab"), 20, [&](const Element &e) { return onPage(e); });
    ASSERT_TRUE(!toPage.isEmpty() && onPage(toPage.last())) << context();

    QStringList faults;
    int record = -1;
    int recordStops = 0;
    bool footerReached = false;
    std::optional<Element> stop = toPage.last();
    for (int step = 1; step <= 12 * records && !footerReached; ++step) {
        if (step > 1) {
            key(x, QStringLiteral("Tab"));
            stop = focus.next();
        }
        if (!stop) {
            faults << QStringLiteral("Tab %1 after record %2: the focus went nowhere").arg(step).arg(record);
            break;
        }
        if (!inView(*stop))
            faults << QStringLiteral("Tab %1: %2 \"%3\" at %4,%5 is out of view")
                          .arg(step)
                          .arg(stop->role, stop->name)
                          .arg(stop->extents.x())
                          .arg(stop->extents.y());
        if (stop->name == footer) {
            footerReached = true;
            break;
        }
        const int at = recordHolding(prefix, *stop);
        if (at < 0)
            continue; // a control of the page above the list
        if (record < 0 && at != 0)
            faults << QStringLiteral("Tab %1: the list is entered at record %2").arg(step).arg(at);
        if (at != record && at != record + 1)
            faults << QStringLiteral("Tab %1: from record %2 to %3").arg(step).arg(record).arg(at);
        record = std::max(record, at);
        ++recordStops;
    }
    EXPECT_TRUE(footerReached) << "Tab never reached \"" << footer.toStdString() << "\"";
    EXPECT_EQ(record, records - 1) << "the walk left the list after record " << record;
    EXPECT_GE(recordStops, records);

    // Back from the page's first button: the last record.
    key(x, QStringLiteral("shift+Tab"));
    const std::optional<Element> back = focus.next();
    ASSERT_TRUE(back) << context();
    EXPECT_TRUE(inView(*back)) << back->name.toStdString();
    EXPECT_EQ(recordHolding(prefix, *back), records - 1) << back->role.toStdString() << " " << back->name.toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n" << context();
}

INSTANTIATE_TEST_SUITE_P(Pages, LongListTab, ::testing::ValuesIn(listPages()),
    [](const ::testing::TestParamInfo<ListPage> &info) { return std::string(info.param.section); });

// A search hit opens its page scrolled to the setting; Tab from the search field then walks onto
// the page, and every stop there is brought into view, also those above where the page stands.
TEST_F(LongLists, TabStopsOfASearchHitsPageComeIntoView)
{
    ASSERT_NO_FATAL_FAILURE(openOn(QStringLiteral("General"), {}));
    AccessibleTree::FocusFollower focus(pid);
    key(x, QStringLiteral("ctrl+f"));
    ASSERT_TRUE(AccessibleTree::find(pid, [](const Element &e) { return e.focused && e.role == QStringLiteral("text"); }))
        << context();
    run(x, {QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
               QStringLiteral("gap")});
    key(x, QStringLiteral("Return"));
    const auto area = AccessibleTree::find(pid, [&](const Element &e) { return isPageArea(e, QStringLiteral("Appearance")); });
    ASSERT_TRUE(area) << context();
    pageArea = area->extents;
    ASSERT_TRUE(showsInView(QStringLiteral("Zone gap"))) << context();
    QThread::msleep(500); // the scroll to the hit runs its course
    focus.forget();

    QStringList faults;
    int onPage = 0;
    for (int step = 1; step <= 6; ++step) {
        key(x, QStringLiteral("Tab"));
        const std::optional<Element> stop = focus.next();
        ASSERT_TRUE(stop) << "Tab " << step << "\n" << context();
        // Stops beside the page (the sidebar) need no scrolling.
        if (!area->extents.intersects(stop->extents) && stop->extents.right() < area->extents.left())
            continue;
        ++onPage;
        // The page follows the focus at once; the element's extents are read after it moved.
        const bool shown = waitUntil(
            [&] {
                const auto now = AccessibleTree::find(
                    pid, [&](const Element &e) { return e.focused && e.name == stop->name; }, 2s);
                return now && inView(*now);
            },
            10s);
        if (!shown)
            faults << QStringLiteral("Tab %1: %2 \"%3\" stays out of view").arg(step).arg(stop->role, stop->name);
    }
    EXPECT_GT(onPage, 0) << "Tab never reached the page";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n" << context();
}

// 100,000 scenes: End, Home, Page Down and the wheel move the one page over the whole list, and
// the last scene runs and is renamed from its own row.
TEST_F(LongLists, HundredThousandScenesReachBothEndsAndTheLastOneRunsRenamesAndDeletes)
{
    constexpr int count = 100000;
    const QString last = QStringLiteral("Scene %1").arg(count - 1);
    ASSERT_NO_FATAL_FAILURE(openOn(QStringLiteral("Scenes"), [](const QTemporaryDir &home) {
        SessionStore store(home.filePath(scenesFile));
        store.setSessions(scenes(count));
        store.save();
    }));
    ASSERT_TRUE(showsInView(QStringLiteral("Scene 0"), 60s)) << context();

    // The keys act on the page from the first control Tab reaches on it from the sidebar (the
    // page's area itself is no stop: it would show no ring).
    AccessibleTree::FocusFollower focus(pid);
    const auto row = AccessibleTree::find(pid, [](const Element &e) { return isRadio(e, QStringLiteral("Scenes")); });
    ASSERT_TRUE(row);
    click(x, row->extents.center());
    const QList<Element> toPage = walk(focus, QStringLiteral("Tab"), 20, [&](const Element &e) { return onPage(e); });
    ASSERT_TRUE(!toPage.isEmpty() && onPage(toPage.last())) << context();

    key(x, QStringLiteral("End"));
    EXPECT_TRUE(showsInView(last)) << "End did not reach the last scene\n" << context();
    EXPECT_TRUE(showsInView(QStringLiteral("Save Scene…"))) << context();

    key(x, QStringLiteral("Home"));
    EXPECT_TRUE(showsInView(QStringLiteral("Scene 0"))) << context();
    for (int i = 0; i < 20; ++i)
        key(x, QStringLiteral("Next"));
    // The first scene in view, after 20 pages of about eight scenes each.
    const auto firstInView = [&] {
        const QMap<int, Element> labels = recordLabels(QStringLiteral("Scene "));
        for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
            if (inView(*it))
                return it.key();
        }
        return -1;
    };
    EXPECT_TRUE(waitUntil([&] { return firstInView() > 100; }, 20s))
        << "20 pages down show scene " << firstInView() << " first";

    // The wheel, from the end: up moves the list back, down returns to the page's end.
    key(x, QStringLiteral("End"));
    ASSERT_TRUE(showsInView(last)) << context();
    const auto save = AccessibleTree::findNamed(pid, QStringLiteral("Save Scene…"), {}, 10s);
    ASSERT_TRUE(save);
    pointTo(x, pageArea.center());
    QThread::msleep(150);
    run(x, {QStringLiteral("xdotool"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("30"),
               QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("4")});
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto moved = AccessibleTree::findNamed(pid, QStringLiteral("Save Scene…"), {}, 2s);
            return !moved || !inView(*moved);
        },
        20s))
        << "the wheel did not move the list up from its end\n"
        << context();
    run(x, {QStringLiteral("xdotool"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("60"),
               QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("5")});
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto back = AccessibleTree::findNamed(pid, QStringLiteral("Save Scene…"), {}, 2s);
            return back && back->extents == save->extents;
        },
        20s))
        << "the wheel did not bring the page's end back\n"
        << context();

    // Run the last scene from its row.
    const auto runLast = onLineOf(last, QStringLiteral("Run"));
    ASSERT_TRUE(runLast) << context();
    click(x, runLast->extents.center());
    EXPECT_TRUE(waitUntil([&] { return log(home).contains(QStringLiteral("Restored '%1'").arg(last)); }, 20s))
        << log(home).right(2000).toStdString();

    // Rename it through its menu: a click opens it, the keys choose in it.
    const auto choose = [&](const QString &scene, const QString &move) {
        const auto more = onLineOf(scene, QStringLiteral("More actions"));
        if (!more)
            return false;
        pointTo(x, pageArea.topLeft() + QPoint(8, 8));
        click(x, more->extents.center());
        QThread::msleep(600);
        key(x, move);
        key(x, QStringLiteral("Return"));
        return true;
    };
    ASSERT_TRUE(choose(last, QStringLiteral("Down"))) << context();
    ASSERT_TRUE(AccessibleTree::find(pid, [&](const Element &e) { return e.focused && e.role == QStringLiteral("text"); }))
        << context();
    key(x, QStringLiteral("ctrl+a"));
    run(x, {QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
               QStringLiteral("Last renamed")});
    key(x, QStringLiteral("Return"));
    const QString file = home.filePath(scenesFile);
    ASSERT_TRUE(waitUntil([&] { return readFile(file).contains(QStringLiteral("\"Last renamed\"")); }, 30s));
    {
        SessionStore stored(file);
        ASSERT_EQ(stored.sessions().size(), count);
        EXPECT_EQ(stored.sessions().last().name, QStringLiteral("Last renamed"));
    }

    // Delete it through the same menu: the last item (Up wraps to it), then the question's Delete.
    const QString renamed = QStringLiteral("Last renamed");
    ASSERT_TRUE(showsInView(renamed)) << context();
    ASSERT_TRUE(choose(renamed, QStringLiteral("Up"))) << context();
    ASSERT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("Delete this scene?"), {}, 20s)) << context();
    const auto isDelete
        = [](const Element &e) { return e.role == QStringLiteral("push button") && e.name == QStringLiteral("Delete"); };
    const auto confirm = AccessibleTree::find(pid, isDelete, 10s);
    ASSERT_TRUE(confirm) << context();
    click(x, confirm->extents.center());
    ASSERT_TRUE(waitUntil([&] { return !readFile(file).contains(QStringLiteral("\"Last renamed\"")); }, 30s))
        << "the renamed last scene is still stored\n"
        << context();
    {
        SessionStore stored(file);
        ASSERT_EQ(stored.sessions().size(), count - 1);
        EXPECT_EQ(stored.sessions().last().name, QStringLiteral("Scene %1").arg(count - 2));
    }
    EXPECT_TRUE(waitUntil(
        [&] { return AccessibleTree::findAll(pid, [&](const Element &e) { return e.name == renamed; }).isEmpty(); },
        20s))
        << "the deleted scene is still listed\n"
        << context();
}

// 24 profiles over 100,000 scenes: the page scrolls by the wheel, a card's scene picker opens on
// all the scenes and its last one is chosen and stored; the program's memory grows by far less
// than a list of the scenes for each card would take (over half a gigabyte).
TEST_F(LongLists, AProfilesScenePickerOverHundredThousandScenesChoosesTheLastOne)
{
    constexpr int count = 100000;
    QList<WindowSession> seeded = scenes(count);
    ASSERT_NO_FATAL_FAILURE(openOn(QStringLiteral("General"), [&](const QTemporaryDir &home) {
        SessionStore sessions(home.filePath(scenesFile));
        sessions.setSessions(seeded);
        sessions.save();
        LayoutStore store(home.filePath(libraryFile));
        QList<DisplayProfile> profiles;
        for (int i = 0; i < 24; ++i)
            profiles.append(DisplayProfile{QUuid::createUuid(), QStringLiteral("Profile %1").arg(i), {}, std::nullopt});
        store.setProfiles(profiles);
        store.save();
    }));
    const auto residentMb = [&] {
        const QString status = readFile(QStringLiteral("/proc/%1/status").arg(pid));
        const QRegularExpressionMatch rss = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+)")).match(status);
        return rss.captured(1).toDouble() / 1024;
    };
    // The scenes are read once the program runs; the Scenes page's first card says so.
    ASSERT_TRUE(AccessibleTree::doAction(pid, [](const Element &e) { return isRadio(e, QStringLiteral("Scenes")); }));
    ASSERT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("Scene 0"), QStringLiteral("label"), 60s)) << context();
    const double before = residentMb();

    ASSERT_TRUE(AccessibleTree::doAction(pid, [](const Element &e) { return isRadio(e, QStringLiteral("Profiles")); }));
    const QString pickerName = QStringLiteral("Auto-restore window session");
    const auto picker = AccessibleTree::find(
        pid, [&](const Element &e) { return e.role == QStringLiteral("combo box") && e.name == pickerName; }, 30s);
    ASSERT_TRUE(picker) << context();
    // Down the page and back by the wheel, making and dropping cards on the way.
    pointTo(x, picker->extents.center());
    QThread::msleep(150);
    run(x, {QStringLiteral("xdotool"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("60"),
               QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("5")});
    run(x, {QStringLiteral("xdotool"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("80"),
               QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("4")});
    ASSERT_TRUE(showsInView(QStringLiteral("Profile 0"))) << context();

    // The first card's picker, opened by a click, takes the last scene by End and Return.
    const auto first = AccessibleTree::find(
        pid, [&](const Element &e) { return e.role == QStringLiteral("combo box") && e.name == pickerName && inView(e); });
    ASSERT_TRUE(first) << context();
    // Away first: a click where the pointer already stands waits for a move that never comes.
    pointTo(x, frame.topLeft() + QPoint(20, 60));
    click(x, first->extents.center());
    QThread::msleep(800);
    key(x, QStringLiteral("End"));
    key(x, QStringLiteral("Return"));
    const QString last = QStringLiteral("Scene %1").arg(count - 1);
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto chosen = AccessibleTree::find(
                pid, [&](const Element &e) { return e.role == QStringLiteral("combo box") && e.name == pickerName; }, 2s);
            return chosen && chosen->value == last;
        },
        20s))
        << context();
    const QString library = home.filePath(libraryFile);
    EXPECT_TRUE(waitUntil(
        [&] {
            const LayoutStore stored(library);
            return stored.profiles().size() == 24 && stored.profiles().first().autoRestoreSessionID == seeded.last().id;
        },
        20s))
        << readFile(library).left(2000).toStdString();

    const double grown = residentMb() - before;
    EXPECT_LT(grown, 250) << "the Profiles page with its pickers took " << grown << " MB";
}
