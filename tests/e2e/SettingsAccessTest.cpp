#include "Models/AppRule.h"
#include "Persistence/LayoutStore.h"
#include "support/AccessibleSession.h"
#include "support/DesktopInput.h"
#include "support/MainWindowSession.h"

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

const QStringList sections = {QStringLiteral("General"), QStringLiteral("Appearance"), QStringLiteral("Shortcuts"),
    QStringLiteral("Apps"), QStringLiteral("Profiles"), QStringLiteral("Workspaces"), QStringLiteral("Scenes"),
    QStringLiteral("Permissions"), QStringLiteral("Diagnostics")};

bool isRadio(const Element &e, const QString &name)
{
    return e.name == name && e.role == QStringLiteral("radio button");
}

class SettingsAccess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startAccessibleSession(x, buses, &sessionBus));
        {
            LayoutStore store(home.filePath(QStringLiteral(".local/share/Paneloom/library.json")));
            AppRule rule;
            rule.id = QUuid::createUuid();
            rule.bundleID = QStringLiteral("org.example.Editor");
            rule.appName = QStringLiteral("Editor");
            rule.autoPlace = AutoPlaceTarget{std::nullopt, 0};
            store.upsert(rule);
            store.save();
        }
        MainWindowSession opened;
        ASSERT_NO_FATAL_FAILURE(openMainWindow(x, home, buses.environment(), &opened));
        program = std::move(opened.program);
        pid = program->pid();
        ASSERT_TRUE(AccessibleTree::doAction(pid, [](const Element &e) { return isRadio(e, QStringLiteral("Settings")); }, {}, 20s))
            << context();
        ASSERT_TRUE(AccessibleTree::find(pid, [](const Element &e) { return isRadio(e, QStringLiteral("General")); }))
            << context();
    }

    void TearDown() override
    {
        if (program)
            program->stop(10s);
    }

    std::string context() const { return AccessibleTree::dump(pid).toStdString() + log(home).right(3000).toStdString(); }

    XSession x;
    AccessibilityBus buses;
    std::unique_ptr<ScopedEnv> sessionBus;
    QTemporaryDir home;
    std::unique_ptr<ChildProcess> program;
    pid_t pid = -1;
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
            {{QStringLiteral("Layout for display 1"), QStringLiteral("Default")},
                {QStringLiteral("Auto-restore window session"), QStringLiteral("None")}}},
        {QStringLiteral("Workspaces"), {{QStringLiteral("Layout for Workspace %1"), QStringLiteral("Use display default")}}},
    };
    const auto isPicker = [](const Element &e) { return e.role == QStringLiteral("combo box"); };
    for (const QString &section : sections) {
        SCOPED_TRACE(section.toStdString());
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

TEST_F(SettingsAccess, ATabWalkOverEveryPageFindsANameAtEveryStop)
{
    // The element with the keyboard focus once it is another than `previous`.
    const auto focused = [&](const std::optional<Element> &previous) {
        std::optional<Element> now;
        waitUntil(
            [&] {
                now = AccessibleTree::focused(pid);
                return now && (!previous || now->name != previous->name || now->extents != previous->extents);
            },
            3s);
        return now && (!previous || now->name != previous->name || now->extents != previous->extents) ? now
                                                                                                       : std::nullopt;
    };
    constexpr int mostStops = 200;
    QStringList faults;
    for (const QString &section : sections) {
        SCOPED_TRACE(section.toStdString());
        // A click on the page's sidebar row shows the page and leaves the focus on the row.
        const auto row = AccessibleTree::find(pid, [&](const Element &e) { return isRadio(e, section); });
        ASSERT_TRUE(row) << context();
        click(x, row->extents.center());
        ASSERT_TRUE(AccessibleTree::find(pid, [&](const Element &e) { return e.focused && isRadio(e, section); }))
            << "the row did not take the focus\n"
            << context();
        // Round the window once: from the row through the page and back to the row.
        std::optional<Element> stop = *row;
        for (int step = 1; step <= mostStops; ++step) {
            key(x, QStringLiteral("Tab"));
            const std::optional<Element> next = focused(stop);
            if (!next) {
                faults << QStringLiteral("%1, Tab %2 from %3 \"%4\": no other element reads as focused")
                              .arg(section)
                              .arg(step)
                              .arg(stop->role, stop->name);
                break;
            }
            if (isRadio(*next, section))
                break;
            if (next->name.trimmed().isEmpty()) {
                faults << QStringLiteral("%1, Tab %2: a %3 without a name at %4,%5 %6x%7")
                              .arg(section)
                              .arg(step)
                              .arg(next->role)
                              .arg(next->extents.x())
                              .arg(next->extents.y())
                              .arg(next->extents.width())
                              .arg(next->extents.height());
            }
            stop = next;
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n" << log(home).right(3000).toStdString();
}
