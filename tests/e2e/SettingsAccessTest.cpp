#include "Models/DisplayProfile.h"
#include "Models/Layout.h"
#include "Persistence/LayoutStore.h"
#include "support/AppRules.h"
#include "support/DesktopInput.h"
#include "support/MainWindowSession.h"
#include "support/TabRings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace RunningProgram;
using namespace DesktopInput;

// Every settings page as a keyboard user and a screen reader meet it: each picker is announced by
// its label with its choice as its value, and every stop of a Tab walk over a page has a name.
// Read back over AT-SPI from the real program; an app rule that places its windows gives the Apps
// page its pickers.
namespace {

using Element = AccessibleTree::Element;

// The sidebar's rows, in order.
constexpr const char *sections[] = {
    "General", "Appearance", "Shortcuts", "Apps", "Profiles", "Workspaces", "Scenes", "Permissions", "Diagnostics"};

bool isRadio(const Element &e, const QString &name)
{
    return e.name == name && e.role == QStringLiteral("radio button");
}

class SettingsAccess : public AccessibleMainWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(open([](const QTemporaryDir &home) {
            LayoutStore store(home.filePath(QStringLiteral(".local/share/Paneloom/library.json")));
            store.upsert(AppRules::placing(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 0));
            store.save();
        }));
        ASSERT_TRUE(AccessibleTree::doAction(
            pid, [](const Element &e) { return isRadio(e, QStringLiteral("Settings")); }, {}, 20s))
            << context();
        ASSERT_TRUE(AccessibleTree::find(pid, [](const Element &e) { return isRadio(e, QStringLiteral("General")); }))
            << context();
    }
};

} // namespace

TEST_F(SettingsAccess, EveryPickerIsAnnouncedByItsLabelWithItsChoiceAsItsValue)
{
    struct Picker
    {
        QString name; // "%1": the picker's number on the page, counted from 1
        QString value; // empty: any choice
    };
    struct Page
    {
        QString section;
        QList<Picker> pickers; // in page order; a single entry with "%1" stands for every picker
    };
    const QList<Page> pages = {
        {QStringLiteral("General"),
            {{QStringLiteral("Snap modifier"), QStringLiteral("Shift")},
                {QStringLiteral("Span modifier"), QStringLiteral("Control")}}},
        {QStringLiteral("Apps"), {{QStringLiteral("Display"), {}}, {QStringLiteral("Zone"), {}}}},
        {QStringLiteral("Profiles"),
            {{QString::fromUtf8("Layout for display 1 — screen"), QStringLiteral("Default")},
                {QStringLiteral("Auto-restore window session"), QStringLiteral("None")}}},
        {QStringLiteral("Workspaces"), {{QStringLiteral("Layout for Workspace %1"), QStringLiteral("Use display default")}}},
    };
    const auto isPicker = [](const Element &e) { return e.role == QStringLiteral("combo box"); };
    for (const char *title : sections) {
        SCOPED_TRACE(title);
        const QString section = QString::fromLatin1(title);
        ASSERT_TRUE(AccessibleTree::doAction(pid, [&](const Element &e) { return isRadio(e, section); })) << context();
        const auto page = std::find_if(pages.begin(), pages.end(), [&](const Page &p) { return p.section == section; });
        const QList<Picker> expected = page == pages.end() ? QList<Picker>() : page->pickers;
        const bool each = expected.size() == 1 && expected[0].name.contains(QStringLiteral("%1"));
        if (!expected.isEmpty()) {
            // The page is shown once its first picker is.
            const QString first = each ? expected[0].name.arg(1) : expected[0].name;
            ASSERT_TRUE(AccessibleTree::find(pid, [&](const Element &e) { return isPicker(e) && e.name == first; }))
                << context();
        } else {
            ASSERT_TRUE(AccessibleTree::find(
                pid, [&](const Element &e) { return e.checked && isRadio(e, section); }))
                << context();
        }
        const QList<Element> shown = AccessibleTree::findAll(pid, isPicker);
        QStringList faults;
        if (each ? shown.isEmpty() : shown.size() != expected.size())
            faults << QStringLiteral("%1 pickers, %2 expected").arg(shown.size()).arg(each ? 1 : expected.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const Picker &want = each ? expected[0] : expected.value(i);
            const QString name = each ? want.name.arg(i + 1) : want.name;
            const Element &got = shown[i];
            if (got.name != name)
                faults << QStringLiteral("picker %1 is announced as \"%2\", not \"%3\"").arg(i + 1).arg(got.name, name);
            if (got.value.isEmpty() || (!want.value.isEmpty() && got.value != want.value))
                faults << QStringLiteral("picker %1 shows \"%2\" as its value").arg(i + 1).arg(got.value);
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n" << context();
    }
}

// One page at a time: a round of Tab from the page's sidebar row, through the page and back to
// the row, with the element each press moves the focus to read from the focus events, and the
// screen read before and after each press: the stop the focus reaches changes around its edge, by
// at least a line's worth of pixels standing 3:1 apart from what was there.
class SettingsTabWalk : public SettingsAccess, public ::testing::WithParamInterface<const char *>
{ };

TEST_P(SettingsTabWalk, EveryStopHasANameAndShowsARing)
{
    const QString section = QString::fromLatin1(GetParam());
    AccessibleTree::FocusFollower focus(pid);
    // A click on the page's sidebar row shows the page and leaves the focus on the row.
    const auto row = AccessibleTree::find(pid, [&](const Element &e) { return isRadio(e, section); });
    ASSERT_TRUE(row) << context();
    click(x, row->extents.center());
    ASSERT_TRUE(AccessibleTree::find(pid, [&](const Element &e) { return e.focused && isRadio(e, section); }))
        << "the row did not take the focus\n"
        << context();
    // The pointer away from the window, so nothing is hovered while the screen is read.
    pointTo(x, QPoint(frame.right() + 40, frame.bottom() + 40));
    focus.forget();
    constexpr int mostStops = 300;
    QStringList faults;
    Element stop = *row;
    int onThePage = 0;
    TabRings rings(x, frame);
    rings.settle(stop);
    for (int step = 1; step <= mostStops; ++step) {
        key(x, QStringLiteral("Tab"));
        const std::optional<Element> next = focus.next();
        if (!next) {
            faults << QStringLiteral("Tab %1 from %2 \"%3\": the focus went nowhere").arg(step).arg(stop.role, stop.name);
            break;
        }
        const QString where = QStringLiteral("Tab %1: %2 \"%3\" at %4,%5 %6x%7")
                                  .arg(step)
                                  .arg(next->role, next->name)
                                  .arg(next->extents.x())
                                  .arg(next->extents.y())
                                  .arg(next->extents.width())
                                  .arg(next->extents.height());
        if (const QString fault = rings.moveTo(*next, where); !fault.isEmpty())
            faults << fault;
        if (isRadio(*next, section))
            break;
        if (next->name.trimmed().isEmpty())
            faults << where + QStringLiteral(": no name");
        stop = *next;
        ++onThePage;
    }
    EXPECT_GT(onThePage, 0) << "the walk never left the row";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n" << context();
}

INSTANTIATE_TEST_SUITE_P(Pages, SettingsTabWalk, ::testing::ValuesIn(sections),
    [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// Reading down a long page with the wheel: the pickers the pointer passes over keep their
// choices, nothing is written to the library, and the page goes on scrolling to its end.
using SettingsWheel = AccessibleMainWindowTest;

TEST_F(SettingsWheel, TheWheelScrollsAPageOfPickersToItsEndAndChangesNoChoice)
{
    constexpr int profiles = 24;
    const QString library = QStringLiteral(".local/share/Paneloom/library.json");
    ASSERT_NO_FATAL_FAILURE(open([&](const QTemporaryDir &home) {
        LayoutStore store(home.filePath(library));
        Layout main = Layout::threeColumns();
        main.name = QStringLiteral("Main");
        store.setLayouts({main});
        QList<DisplayProfile> list;
        for (int i = 1; i <= profiles; ++i)
            list.append(DisplayProfile{QUuid::createUuid(), QStringLiteral("Profile %1").arg(i), {}, std::nullopt});
        store.setProfiles(list);
        store.save();
    }));
    ASSERT_TRUE(AccessibleTree::doAction(
        pid, [](const Element &e) { return isRadio(e, QStringLiteral("Settings")); }, {}, 20s))
        << context();
    ASSERT_TRUE(AccessibleTree::doAction(pid, [](const Element &e) { return isRadio(e, QStringLiteral("Profiles")); }))
        << context();
    const auto isPicker = [](const Element &e) {
        return e.role == QStringLiteral("combo box") && e.name == QString::fromUtf8("Layout for display 1 — screen");
    };
    const auto first = AccessibleTree::find(pid, isPicker, 20s);
    ASSERT_TRUE(first) << context();
    ASSERT_TRUE(frame.contains(first->extents.center())) << context();

    // Over the column of pickers, the wheel turned down far more than the page is long. The pointer
    // arrives before the first turn, in the order the server makes them: the move is waited for
    // until the server has the pointer there, and the turns go on the same connection after it.
    const QPoint over = first->extents.center();
    run(x,
        {QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(over.x()),
            QString::number(over.y()), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("150"),
            QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("5")});

    // The page's last buttons come into the window.
    const auto atTheEnd = [&] {
        const auto add = AccessibleTree::findNamed(pid, QStringLiteral("Add Empty Profile"), {}, 2s);
        return add && frame.contains(add->extents);
    };
    EXPECT_TRUE(waitUntil(atTheEnd, 30s)) << "the page stopped scrolling\n" << context();
    const QList<Element> pickers = AccessibleTree::findAll(pid, isPicker);
    QStringList changed;
    for (qsizetype i = 0; i < pickers.size(); ++i) {
        if (pickers[i].value != QStringLiteral("Default"))
            changed << QStringLiteral("picker %1 shows %2").arg(i + 1).arg(pickers[i].value);
    }
    // The list makes cards only for the profiles in and near view; the stored file speaks for all.
    EXPECT_FALSE(pickers.isEmpty()) << context();
    EXPECT_TRUE(changed.isEmpty()) << changed.join(u'\n').toStdString();
    const LayoutStore stored(home.filePath(library));
    for (const DisplayProfile &profile : stored.profiles())
        EXPECT_TRUE(profile.bindings.isEmpty()) << profile.name.toStdString() << " was given a layout";
}
