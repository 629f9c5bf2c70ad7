/*
 * Checks the General, Appearance and Permissions settings panes as real widgets, built over
 * preferences kept in a temporary directory, an in-memory tiling backend and a simulated platform.
 * The checks run both ways: acting on a control must change the preference, and changing the
 * preference must show in the control. Controls are looked up by class together with an accessible
 * or object name, so those names are part of what is held fixed. Panes are locals of the test body
 * and are destroyed before the fixture state they refer to. The fake backend answers synchronously
 * and animations are off, so a check can directly follow an action, except where a removed widget
 * must first be flushed from the deferred deletions.
 */
#include "Permissions/AccessibilityPermission.h"
#include "Platform/Sim/SimPlatform.h"
#include "Settings/AccentPalette.h"
#include "Settings/AccentSwatch.h"
#include "Settings/AppearancePane.h"
#include "Settings/DSAnimation.h"
#include "Settings/DSCard.h"
#include "Settings/DSLabel.h"
#include "Settings/DSSectionHeader.h"
#include "Settings/DSPill.h"
#include "Settings/DSSegmented.h"
#include "Settings/DSSlider.h"
#include "Settings/DSToggle.h"
#include "Settings/DesignSystem.h"
#include "Settings/GeneralPane.h"
#include "Settings/NativeTiling.h"
#include "Settings/PaneBindings.h"
#include "Settings/PermissionsPane.h"
#include "Settings/Preferences.h"
#include "Settings/SettingAnchor.h"
#include "Settings/UserDefaults.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using Setting = NativeTiling::Setting;

// The desktop's tiling settings in memory, recording every write in order.
struct FakeTiling : NativeTilingBackend
{
    // While this is false, read() reports an empty map, whatever `stored` holds.
    bool available = true;
    // All three start on, so a test that needs a conflict has one without writing anything first.
    std::map<Setting, bool> stored{
        {Setting::edgeDrag, true}, {Setting::topEdgeDrag, true}, {Setting::optionAccelerator, true}};
    // Kept apart from `stored`, because the map alone would hide the order of writes and any
    // repeated write.
    QList<QPair<Setting, bool>> writes;
    bool settingsProgram = true;
    int opened = 0;

    QString domain() const override { return QStringLiteral("fake.tiling"); }
    QString key(Setting setting) const override { return NativeTiling::rawValue(setting); }
    void read(ReadDone done) override
    {
        // Each stored bool becomes an engaged optional, so a setting in the map is reported as on
        // or off, not as having no value. The callback runs before read() returns.
        QMap<Setting, std::optional<bool>> states;
        for (const auto &[setting, enabled] : stored)
            states.insert(setting, enabled);
        done(available, available ? states : QMap<Setting, std::optional<bool>>{});
    }
    void write(Setting setting, bool enabled, WriteDone done) override
    {
        writes.append({setting, enabled});
        stored[setting] = enabled;
        // Success is reported before write() returns, which lets a test check the card straight
        // after a click.
        done(true);
    }
    bool hasSettingsProgram() const override { return settingsProgram; }
    void openSettings() override { ++opened; }
};

class SettingsPanes : public ::testing::Test
{
protected:
    // The switch is static and outlives the fixture, so TearDown has to turn it on again for
    // whatever runs next in the same process.
    void SetUp() override { DSAnimation::setEnabled(false); }
    void TearDown() override
    {
        DSAnimation::setEnabled(true);
        // Objects given to deleteLater() would otherwise wait for an event loop; flushing them
        // here keeps one test's leftovers out of the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Availability is set before NativeTiling takes the backend, so it can't start from the wrong
    // state. Ownership moves into the returned object; `tiling` is a plain pointer for inspecting
    // the fake and must not be used once that object is gone.
    std::unique_ptr<NativeTiling> makeTiling(bool available = true)
    {
        auto backend = std::make_unique<FakeTiling>();
        backend->available = available;
        tiling = backend.get();
        return std::make_unique<NativeTiling>(std::move(backend));
    }

    // The control with the accessible name `name` of class T under `root`.
    template<typename T>
    static T *control(QWidget &root, const QString &name)
    {
        // isVisibleTo() asks whether the control would show if `root` were shown, so this works on
        // panes that were never shown, while controls in a hidden row are passed over. The first
        // match wins, and null means there is none.
        for (T *candidate : root.findChildren<T *>()) {
            if (candidate->accessibleName() == name && candidate->isVisibleTo(&root))
                return candidate;
        }
        return nullptr;
    }

    static int anchorCount(QWidget &root, const QString &id)
    {
        // The root is counted separately because findChildren() returns descendants only. The
        // comparison's bool starts the count at 0 or 1.
        int count = SettingAnchor::id(root) == id;
        for (QWidget *child : root.findChildren<QWidget *>())
            count += SettingAnchor::id(*child) == id;
        return count;
    }

    // A pane in a scroll area as the settings page shows it, `width` wide and as tall as it needs.
    static void showAtFullHeight(QWidget &pane, int width)
    {
        // Works in two passes: the first settles the layout at the final width, the second applies
        // the height that width calls for. The pane must have a layout, and one whose height
        // depends on its width.
        pane.resize(width, 100);
        pane.show();
        QApplication::processEvents();
        pane.resize(width, pane.layout()->totalHeightForWidth(width));
        QApplication::processEvents();
    }

    // Declaration order matters here: `defaults` needs the directory's path, `prefs` refers to
    // `defaults` and its callback appends to `loginItem`, and `sim` refers to `scheduler`.
    // Destruction runs in reverse, so each goes before what it depends on.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    // Collects the values passed to the login item callback, so a test can see the side effect
    // without touching the system.
    QList<bool> loginItem;
    Preferences prefs{defaults, [this](bool on) { loginItem.append(on); }};
    FakeTiling *tiling = nullptr;
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
};

} // namespace

TEST_F(SettingsPanes, EverySearchAnchorOfTheSectionsFindsOneRow)
{
    // The backend has to be available here, since the nativeTiling anchor exists only along with
    // the tiling card.
    auto nativeTiling = makeTiling();
    GeneralPane general(prefs, *nativeTiling);
    // Exactly one is required: with none, a search hit would have no row to go to, and with two
    // the target would be ambiguous.
    for (const char *id : {"launchAtLogin", "snapModifier", "spanModifier", "edgeSnap", "nativeTiling", "holdToPreview",
             "holdDelay", "resizeHandles"})
        EXPECT_EQ(anchorCount(general, QString::fromLatin1(id)), 1) << id;
    // No dock here: its row is not shown.
    EXPECT_EQ(anchorCount(general, QStringLiteral("showInDock")), 0);

    AppearancePane appearance(prefs);
    for (const char *id :
        {"theme", "accent", "zoneNumbers", "overlayOpacity", "zoneGap", "screenMargin", "animateSnaps", "focusDim"})
        EXPECT_EQ(anchorCount(appearance, QString::fromLatin1(id)), 1) << id;

    AccessibilityPermission permission(sim.windows(), scheduler);
    PermissionsPane permissions(permission);
    EXPECT_EQ(anchorCount(permissions, QStringLiteral("accessibility")), 1);
}

TEST_F(SettingsPanes, TogglesWriteTheirPreferenceAndFollowIt)
{
    // Pairs a switch's accessible name with the getter and setter of its preference, so one loop
    // can serve both panes. A new switch needs just one more row.
    struct Row
    {
        const char *title;
        bool (Preferences::*get)() const;
        void (Preferences::*set)(bool);
    };
    const Row rows[] = {
        {"Launch at login", &Preferences::launchAtLogin, &Preferences::setLaunchAtLogin},
        {"Snap to screen edges", &Preferences::dragToEdgeEnabled, &Preferences::setDragToEdgeEnabled},
        {"Show zones while holding the snap key", &Preferences::holdToPreviewEnabled,
            &Preferences::setHoldToPreviewEnabled},
        {"Resize handles between windows", &Preferences::liveResizeHandlesEnabled,
            &Preferences::setLiveResizeHandlesEnabled},
        {"Custom accent color", &Preferences::useCustomAccent, &Preferences::setUseCustomAccent},
        {"Show zone numbers", &Preferences::showZoneNumbers, &Preferences::setShowZoneNumbers},
        {"Animate snaps", &Preferences::animateSnaps, &Preferences::setAnimateSnaps},
    };
    // Without a tiling card, the switches on the General pane are the ones for preferences, and
    // the card's own switches can't be matched by name.
    auto nativeTiling = makeTiling(false);
    GeneralPane general(prefs, *nativeTiling);
    AppearancePane appearance(prefs);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        const QString name = QString::fromLatin1(row.title);
        // The table doesn't say which pane holds a switch, so General is tried first and then
        // Appearance.
        DSToggle *toggle = control<DSToggle>(general, name);
        if (!toggle)
            toggle = control<DSToggle>(appearance, name);
        ASSERT_NE(toggle, nullptr);
        const bool before = (prefs.*row.get)();
        EXPECT_EQ(toggle->isChecked(), before);
        // The click tests the path from control to preference; the setter below tests the way back
        // and also restores the starting value, so rows don't affect each other.
        toggle->click();
        EXPECT_EQ((prefs.*row.get)(), !before);
        (prefs.*row.set)(before);
        EXPECT_EQ(toggle->isChecked(), before);
    }
    // Launch at login starts off, so its click reports true and the restore reports false. A
    // second notification for one write would make the list longer than two.
    EXPECT_EQ(loginItem, (QList<bool>{true, false})) << "the preference's own effect, once per write";
}

TEST_F(SettingsPanes, SlidersAndPillsFollowTheirPreference)
{
    // As in the switch table, but for numbers: each row also names a value to store and the text
    // expected beside the slider.
    struct Row
    {
        const char *title;
        double (Preferences::*get)() const;
        void (Preferences::*set)(double);
        // The slider may miss this value by half a step, which is its range divided by 2000. A
        // range of 40, for example, has steps of 0.04 and passes within 0.02.
        double stored;
        const char *pill; // null: the row has a text field, not a pill
    };
    const Row rows[] = {
        {"Preview delay", &Preferences::holdToPreviewDelay, &Preferences::setHoldToPreviewDelay, 1.5, "1.5s"},
        {"Opacity", &Preferences::overlayOpacity, &Preferences::setOverlayOpacity, 0.3, "30%"},
        {"Focus Mode dimming", &Preferences::focusDimOpacity, &Preferences::setFocusDimOpacity, 0.45, "45%"},
        {"Zone gap", &Preferences::zoneGap, &Preferences::setZoneGap, 12, nullptr},
        {"Screen margin", &Preferences::screenMargin, &Preferences::setScreenMargin, 40, nullptr},
    };
    auto nativeTiling = makeTiling(false);
    // The delay slider is disabled while hold-to-preview is off, and a disabled control would not
    // act on the Home key sent below.
    prefs.setHoldToPreviewEnabled(true);
    GeneralPane general(prefs, *nativeTiling);
    AppearancePane appearance(prefs);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        const QString name = QString::fromLatin1(row.title);
        // Finding the slider in General settles which pane the row is on. The pane is kept because
        // the text field is looked up in it later.
        QWidget *pane = control<DSSlider>(general, name) ? static_cast<QWidget *>(&general) : &appearance;
        DSSlider *slider = control<DSSlider>(*pane, name);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->width() > 0 ? slider->maximumWidth() : 200, 200);
        (prefs.*row.set)(row.stored);
        // Shown to the nearest of its 1000 steps.
        EXPECT_NEAR(slider->realValue(), row.stored, (slider->maximumValue() - slider->minimumValue()) / 2000);
        if (row.pill) {
            // The search starts from the slider's direct parent, so each slider needs a container
            // of its own; two rows sharing one would give two pills.
            const QList<DSPill *> pills = slider->parentWidget()->findChildren<DSPill *>();
            ASSERT_EQ(pills.size(), 1);
            EXPECT_EQ(pills.first()->text(), QString::fromUtf8(row.pill));
        } else {
            // The field has the same accessible name as its slider, and the class alone tells them
            // apart.
            auto *field = control<QLineEdit>(*pane, name);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->text(), QString::number(row.stored));
        }
        // The user's move writes the preference.
        slider->setFocus();
        // Home goes to the minimum, an end of the range, so the preference can be compared without
        // allowing for a step's rounding.
        QTest::keyClick(slider, Qt::Key_Home);
        EXPECT_DOUBLE_EQ((prefs.*row.get)(), slider->minimumValue());
    }
}

TEST_F(SettingsPanes, ModifierPickersOfferTheirKeysAndAcceptTheSameKeyTwice)
{
    auto nativeTiling = makeTiling(false);
    GeneralPane general(prefs, *nativeTiling);
    QList<QComboBox *> combos = general.findChildren<QComboBox *>();
    // The boxes are told apart by position, snap first and span second, so another combo box on
    // this pane would have to be accounted for here.
    ASSERT_EQ(combos.size(), 2);
    QComboBox *snap = combos.at(0);
    QComboBox *span = combos.at(1);
    // Reads the item data, which holds the stored key names, and not the visible text: the entry
    // stored as "option" is displayed as "Alt".
    auto keys = [](QComboBox *combo) {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemData(i).toString();
        return out;
    };
    EXPECT_EQ(keys(snap), (QStringList{"shift", "control", "option", "command"}));
    // Only the span picker ends with "none"; the snap picker has no way to choose no key.
    EXPECT_EQ(keys(span), (QStringList{"shift", "control", "option", "command", "none"}));
    EXPECT_EQ(snap->itemText(0), QStringLiteral("Shift"));
    EXPECT_EQ(snap->itemText(1), QStringLiteral("Control"));
    EXPECT_EQ(snap->itemText(2), QStringLiteral("Alt"));
    EXPECT_EQ(snap->itemText(3), QStringLiteral("Super"));
    EXPECT_EQ(span->itemText(4), QStringLiteral("None"));
    EXPECT_EQ(snap->width() > 0 ? snap->maximumWidth() : 0, 170);

    // activated() is what a pick by the user emits. Emitting it by hand doesn't move the box, so
    // the currentData() check below depends on the pane following the preference. Index 1 is
    // "control" in both lists.
    Q_EMIT snap->activated(1);
    EXPECT_EQ(prefs.snapModifier(), SnapModifier::control);
    Q_EMIT span->activated(1);
    EXPECT_EQ(prefs.spanModifier(), SnapModifier::control) << "the same key for both is accepted";
    EXPECT_EQ(snap->currentData().toString(), QStringLiteral("control"));

    // Fn is never held here; it is offered only while it is the stored choice.
    prefs.setSnapModifier(SnapModifier::function);
    EXPECT_EQ(keys(snap), (QStringList{"shift", "control", "option", "command", "function"}));
    EXPECT_EQ(snap->currentData().toString(), QStringLiteral("function"));
    prefs.setSnapModifier(SnapModifier::shift);
    // The extra entry goes again with the stored choice, taking the list from five keys back to
    // four.
    EXPECT_EQ(keys(snap).size(), 4);
}

TEST_F(SettingsPanes, TilingCardShowsConflictsAndTurnsThemOff)
{
    auto nativeTiling = makeTiling();
    // Neither modifier is Alt at first, so the conflict shown initially comes from the drag
    // settings and not from the accelerator.
    prefs.setSnapModifier(SnapModifier::shift);
    prefs.setSpanModifier(SnapModifier::control);
    GeneralPane general(prefs, *nativeTiling);
    // These helpers search the card anew on each call, because its contents change during the test
    // and a kept pointer could outlive its widget.
    auto status = [&] { return general.tilingCard()->findChild<QLabel *>(QStringLiteral("tilingStatusText"))->text(); };
    auto turnOff = [&] { return general.tilingCard()->findChild<QPushButton *>(QStringLiteral("turnOffTiling")); };
    auto statusColor = [&] {
        return general.tilingCard()
            ->findChild<QLabel *>(QStringLiteral("tilingStatusIcon"))
            ->property("statusColor")
            .value<QColor>();
    };
    ASSERT_NE(general.tilingCard(), nullptr);
    EXPECT_EQ(status(), QStringLiteral("Desktop tiling competes with Paneloom"));
    EXPECT_EQ(statusColor(), DS::orange(general.palette()));
    ASSERT_NE(turnOff(), nullptr);

    // Alt as the span key makes the accelerator compete too.
    prefs.setSpanModifier(SnapModifier::option);
    turnOff()->click();
    // findChild() still returns a child that is waiting for deletion, so the flush has to come
    // before the check that the button is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The accelerator is in this list because the span key became Alt just before the click. The
    // comparison also fixes the order and allows one write per setting.
    EXPECT_EQ(tiling->writes,
        (QList<QPair<Setting, bool>>{
            {Setting::edgeDrag, false}, {Setting::topEdgeDrag, false}, {Setting::optionAccelerator, false}}));
    EXPECT_EQ(status(), QStringLiteral("No conflicts with Paneloom"));
    EXPECT_EQ(statusColor(), DS::green(general.palette()));
    EXPECT_EQ(turnOff(), nullptr);

    // A switch writes its setting; one changed elsewhere shows when the program is shown again.
    DSToggle *edge = control<DSToggle>(*general.tilingCard(), NativeTiling::title(Setting::edgeDrag));
    ASSERT_NE(edge, nullptr);
    EXPECT_FALSE(edge->isChecked());
    // Changes the fake's store directly, past write(), so the pane gets no notice and can learn of
    // it only by reading again. This one setting is enough to bring the conflict back.
    tiling->stored[Setting::topEdgeDrag] = true;
    general.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(status(), QStringLiteral("Desktop tiling competes with Paneloom"));
    general.tilingCard()->findChild<QPushButton *>(QStringLiteral("openDesktopSettings"))->click();
    EXPECT_EQ(tiling->opened, 1);
}

TEST_F(SettingsPanes, OpenDesktopSettingsShowsOnlyWithASettingsProgram)
{
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "missing");
        auto nativeTiling = makeTiling();
        // Must be set before the pane is built, since the button is checked right after
        // construction with nothing in between to refresh the card.
        tiling->settingsProgram = installed;
        GeneralPane general(prefs, *nativeTiling);
        ASSERT_NE(general.tilingCard(), nullptr);
        auto *open = general.tilingCard()->findChild<QPushButton *>(QStringLiteral("openDesktopSettings"));
        EXPECT_EQ(open != nullptr, installed);
        // The rest of the card stands either way.
        EXPECT_EQ(anchorCount(general, QStringLiteral("nativeTiling")), 1);
        EXPECT_NE(control<DSToggle>(*general.tilingCard(), NativeTiling::title(Setting::edgeDrag)), nullptr);
    }
}

// With tiling unavailable the card is left out altogether, not shown disabled, and its search
// anchor goes with it.
TEST_F(SettingsPanes, NoTilingCardWithoutDesktopTiling)
{
    auto nativeTiling = makeTiling(false);
    GeneralPane general(prefs, *nativeTiling);
    EXPECT_EQ(general.tilingCard(), nullptr);
    EXPECT_EQ(anchorCount(general, QStringLiteral("nativeTiling")), 0);
}

TEST_F(SettingsPanes, DelayIsDimmedAndFixedWhileHoldToPreviewIsOff)
{
    auto nativeTiling = makeTiling(false);
    // Set before the pane exists, so the first checks cover the state it is built in; the later
    // change covers following the preference.
    prefs.setHoldToPreviewEnabled(false);
    prefs.setHoldToPreviewDelay(0.2);
    GeneralPane general(prefs, *nativeTiling);
    auto *slider = general.findChild<DSSlider *>(QStringLiteral("holdDelaySlider"));
    auto *pill = general.findChild<DSPill *>(QStringLiteral("holdDelayPill"));
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(pill->isEnabled());
    // The expected colour is worked out from the pill's own palette, so the check holds in a light
    // or a dark scheme. The value itself stays readable while dimmed.
    EXPECT_EQ(pill->textColor(), DS::tertiary(pill->palette()));
    EXPECT_EQ(pill->text(), QStringLiteral("0.2s"));
    prefs.setHoldToPreviewEnabled(true);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_TRUE(pill->isEnabled());
}

TEST_F(SettingsPanes, SwatchesSelectTheStoredAccentAndWriteTheirComponents)
{
    // The swatch row is hidden unless the custom accent is on.
    prefs.setUseCustomAccent(true);
    AppearancePane pane(prefs);
    const QList<AccentSwatch *> &swatches = pane.swatches();
    ASSERT_EQ(swatches.size(), 9);
    // Returns the indexes of all selected swatches, so one check catches both a wrong selection
    // and a double one.
    auto selected = [&] {
        QList<int> out;
        for (int i = 0; i < swatches.size(); ++i)
            if (swatches.at(i)->isSelected())
                out << i;
        return out;
    };
    EXPECT_EQ(selected(), QList<int>{0}) << "the default accent is Blue";
    EXPECT_EQ(swatches.at(1)->accessibleName(), QStringLiteral("Purple"));

    // The three components are separate preferences with separate signals; the list shows that one
    // click reports each of them once and in this order.
    QStringList order;
    QObject::connect(&prefs, &Preferences::customAccentRedChanged, [&] { order << "red"; });
    QObject::connect(&prefs, &Preferences::customAccentGreenChanged, [&] { order << "green"; });
    QObject::connect(&prefs, &Preferences::customAccentBlueChanged, [&] { order << "blue"; });
    swatches.at(1)->click();
    EXPECT_EQ(order, (QStringList{"red", "green", "blue"}));
    // An exact comparison is meant: 0.686 passed through an 8-bit channel would come back as
    // 175/255, about 0.6863.
    EXPECT_EQ(prefs.customAccentRed(), 0.686);
    EXPECT_EQ(selected(), QList<int>{1});

    prefs.setCustomAccent(QColor::fromRgbF(1.0f, 0.5843f, 0.0f));
    EXPECT_EQ(selected(), QList<int>{4}) << "within 0.005 of Orange";
    // A colour that matches no preset leaves every swatch unselected; the nearest one is not
    // chosen in its place.
    prefs.setCustomAccent(QColor(10, 200, 120));
    EXPECT_TRUE(selected().isEmpty());

    // Turning the custom accent off hides the row but keeps the components, so turning it on again
    // brings back the same colour.
    const double red = prefs.customAccentRed();
    prefs.setUseCustomAccent(false);
    EXPECT_FALSE(pane.accentRow()->isVisibleTo(&pane));
    EXPECT_EQ(prefs.customAccentRed(), red);
    prefs.setUseCustomAccent(true);
    EXPECT_TRUE(pane.accentRow()->isVisibleTo(&pane));
}

TEST_F(SettingsPanes, ThemeSegmentsWriteAndShowTheAppearance)
{
    AppearancePane pane(prefs);
    auto *theme = pane.findChild<DSSegmented *>(QStringLiteral("theme"));
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->currentIndex(), 0);
    EXPECT_EQ(theme->segment(0)->text(), QStringLiteral("Match system"));
    // The segments stand for system, light and dark in that order: clicking index 2 stores dark,
    // and storing light moves the selection to index 1.
    theme->segment(2)->click();
    EXPECT_EQ(prefs.appearance(), AppearanceMode::dark);
    prefs.setAppearance(AppearanceMode::light);
    EXPECT_EQ(theme->currentIndex(), 1);
}

TEST_F(SettingsPanes, SpacingEntriesAreParsedInTheLocaleAndKeptInRange)
{
    struct Case
    {
        const char *locale;
        const char *entry;
        std::optional<double> stored; // none: unchanged
    };
    // Finite numbers outside the range are clamped and count as stored: 55 becomes 40 and -3
    // becomes 0. Number parsers commonly accept "nan" and "inf", so they have their own cases:
    // infinity must be refused like "abc", not clamped to 40.
    const Case cases[] = {
        {"en_US", "55", 40},
        {"en_US", "-3", 0},
        {"en_US", "12.5", 12.5},
        {"de_DE", "12,5", 12.5},
        {"en_US", "7", 7},
        {"en_US", "abc", std::nullopt},
        {"en_US", "nan", std::nullopt},
        {"en_US", "inf", std::nullopt},
        {"de_DE", "-inf", std::nullopt},
        {"en_US", "", std::nullopt},
    };
    for (const Case &c : cases) {
        // No case expects 8 as its stored result, so reading 8 afterwards can only mean that the
        // entry was refused.
        prefs.setZoneGap(8);
        // Called without a pane; the setter is passed in as a member pointer, so the parsing isn't
        // tied to one preference. The locale decides the decimal sign, so "12,5" is read as 12.5
        // in German.
        const bool stored = AppearancePane::commitSpacing(
            prefs, &Preferences::setZoneGap, QString::fromLatin1(c.entry), QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(stored, c.stored.has_value()) << c.locale << " " << c.entry;
        EXPECT_EQ(prefs.zoneGap(), c.stored.value_or(8)) << c.locale << " " << c.entry;
    }

    // Through the field: committed with Return, shown again without fraction digits.
    AppearancePane pane(prefs);
    auto *field = pane.findChild<QLineEdit *>(QStringLiteral("zoneGapField"));
    field->setText(QStringLiteral("55"));
    // setText() doesn't emit editingFinished(), so the test emits it to stand for the end of an
    // edit.
    Q_EMIT field->editingFinished();
    EXPECT_EQ(prefs.zoneGap(), 40);
    EXPECT_EQ(field->text(), QStringLiteral("40"));
    // A refused entry leaves 40 stored, and the field returns to that value instead of keeping the
    // typed text.
    field->setText(QStringLiteral("nan"));
    Q_EMIT field->editingFinished();
    EXPECT_EQ(prefs.zoneGap(), 40);
    EXPECT_EQ(field->text(), QStringLiteral("40"));
}

TEST(PaneBindings, PillTexts)
{
    struct Case
    {
        double value;
        const char *percent;
        const char *seconds;
    };
    // One decimal is rounded from the exact binary value: 0.45 lies just above its decimal and
    // gives 0.5, while 0.15 and 0.85 lie just below theirs and give 0.1 and 0.8. Percent drops the
    // fraction instead, so -0.257 gives -25. A value too large for a percentage shows the dash.
    const Case cases[] = {
        {0.3, "30%", "0.3s"},
        {1.0, "100%", "1.0s"},
        {0.45, "45%", "0.5s"},
        {0.15, "15%", "0.1s"},
        {0.85, "85%", "0.8s"},
        {0.2, "20%", "0.2s"},
        {1.5, "150%", "1.5s"},
        {-0.257, "-25%", "-0.3s"},
        {qQNaN(), "—", "—"},
        {qInf(), "—", "—"},
        {1e300, "—", "" /* its seconds are not checked */},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PaneBindings::percent(c.value), QString::fromUtf8(c.percent)) << c.value;
        if (c.value < 1e10) {
            EXPECT_EQ(PaneBindings::seconds(c.value), QString::fromUtf8(c.seconds)) << c.value;
        }
    }
}

TEST_F(SettingsPanes, PermissionsShowsBothStatesAndChecksOnShowAndRecheck)
{
    AccessibilityPermission permission(sim.windows(), scheduler);
    // The simulated window manager is running from the start, which is why the first half expects
    // the trusted state.
    ASSERT_TRUE(permission.isTrusted());
    PermissionsPane pane(permission);
    auto text = [&](const char *name) { return pane.findChild<QLabel *>(QString::fromLatin1(name))->text(); };
    // The badge publishes its icon's name as a dynamic property, so the test can tell the icons
    // apart without comparing pixels.
    auto badge
        = [&] { return pane.findChild<QWidget *>(QStringLiteral("statusBadge"))->property("symbol").toString(); };
    EXPECT_EQ(text("statusTitle"), QStringLiteral("Window manager found"));
    EXPECT_EQ(text("statusDetail"), QStringLiteral("Paneloom can move and resize windows."));
    EXPECT_EQ(badge(), QStringLiteral("checkmark.shield.fill"));
    EXPECT_EQ(pane.statusColor(), DS::green(pane.palette()));
    EXPECT_TRUE(pane.findChildren<QPushButton *>().size() == 1) << "only Recheck: a window manager is found, not asked for";

    // Shown: checks at once, before the next poll.
    sim.stopWindowManager();
    pane.show();
    // Nothing in this test drives the scheduler, so the new state has to come from showing the
    // pane.
    EXPECT_FALSE(permission.isTrusted());
    EXPECT_EQ(text("statusTitle"), QStringLiteral("No window manager"));
    EXPECT_EQ(text("statusDetail"),
        QStringLiteral("Snapping and shortcuts won't work until a compatible window manager is running."));
    EXPECT_EQ(badge(), QStringLiteral("exclamationmark.shield.fill"));
    EXPECT_EQ(pane.statusColor(), DS::orange(pane.palette()));
    // The words in the status colour's text form, which reads on the card.
    EXPECT_EQ(pane.findChild<QLabel *>(QStringLiteral("statusTitle"))->palette().color(QPalette::WindowText),
        DS::orangeText(pane.palette()));
    EXPECT_FALSE(text("help").isEmpty());

    sim.startWindowManager();
    // The pane is already visible, so no show event can cause this check; the button has to.
    pane.findChild<QPushButton *>(QStringLiteral("recheck"))->click();
    EXPECT_TRUE(permission.isTrusted());
    EXPECT_EQ(text("statusTitle"), QStringLiteral("Window manager found"));
}

// Every settings card opens the same way: the icon tile at the same place in the card and of the
// same size, the title beside it at the same distance, its line on the tile's centre line. The
// Permissions card's status heading is measured against the General page's first card.
TEST_F(SettingsPanes, ThePermissionsCardHasTheHeadingOfEveryOtherCard)
{
    auto nativeTiling = makeTiling();
    GeneralPane general(prefs, *nativeTiling);
    AccessibilityPermission permission(sim.windows(), scheduler);
    PermissionsPane permissions(permission);
    struct Heading
    {
        QRect tile; // in the card
        QRect title; // in the card
    };
    // Both rectangles are mapped into the nearest enclosing DSCard, so where the card sits on its
    // page doesn't matter. Both panes are laid out at the same width to keep them comparable.
    const auto heading = [](QWidget &pane, QWidget *tile, QLabel *title) {
        showAtFullHeight(pane, 700);
        QWidget *card = tile->parentWidget();
        while (card && !qobject_cast<DSCard *>(card))
            card = card->parentWidget();
        EXPECT_NE(card, nullptr);
        // A one-line title: its label is one line high, the words centred in it.
        return Heading{QRect(tile->mapTo(card, QPoint(0, 0)), tile->size()),
            QRect(title->mapTo(card, QPoint(0, 0)), title->size())};
    };
    // findChild() with no name gives the first header it meets, which makes the General page's
    // first card the reference.
    auto *generalHeader = general.findChild<DSSectionHeader *>();
    ASSERT_NE(generalHeader, nullptr);
    const Heading reference = heading(general, generalHeader->iconTile(), generalHeader->titleLabel());
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "trusted" : "no window manager");
        if (!trusted) {
            sim.stopWindowManager();
            // On this pass the pane is already shown, so showing it again triggers no check, and
            // the change has to be picked up explicitly.
            permission.refresh();
        }
        const Heading status = heading(permissions, permissions.findChild<QWidget *>(QStringLiteral("statusBadge")),
            permissions.findChild<QLabel *>(QStringLiteral("statusTitle")));
        EXPECT_EQ(status.tile, reference.tile);
        EXPECT_EQ(status.title.left(), reference.title.left());
        // QRect::center() rounds to whole pixels, so one pixel of difference is allowed. A tile 28
        // high at 10 centres on 23, and a title 17 high at 16 centres on 24, which passes.
        EXPECT_LE(std::abs(status.title.center().y() - status.tile.center().y()), 1)
            << "title line " << status.title.top() << "+" << status.title.height() << ", tile " << status.tile.top()
            << "+" << status.tile.height();
    }
    sim.startWindowManager();
    permission.refresh();
}

TEST_F(SettingsPanes, PanesAreCleanInBothLooksAndEveryControlIsReachedByTab)
{
    const UiCheck::AppStyle style;
    auto nativeTiling = makeTiling();
    // Makes the swatch row visible, so its controls take part in the checks and the Tab order.
    prefs.setUseCustomAccent(true);
    prefs.setCustomAccent(AccentPalette::presets().at(4).color());
    AccessibilityPermission permission(sim.windows(), scheduler);

    GeneralPane general(prefs, *nativeTiling);
    AppearancePane appearance(prefs);
    PermissionsPane trusted(permission);
    // The casts give the braced list a single element type, which a loop over three different pane
    // classes needs.
    for (QWidget *pane :
        {static_cast<QWidget *>(&general), static_cast<QWidget *>(&appearance), static_cast<QWidget *>(&trusted)}) {
        for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
            UiCheck::applyScheme(pane, scheme);
            // Laid out again for each scheme, so faults are looked for at the pane's full height
            // and not in a clipped view.
            showAtFullHeight(*pane, 700);
            const QStringList faults = UiCheck::allFaults(pane);
            EXPECT_TRUE(faults.isEmpty()) << pane->metaObject()->className() << ":\n"
                                          << faults.join('\n').toStdString();
        }
    }
    // The swatches are among what Tab reaches.
    EXPECT_TRUE(UiCheck::unreachableByTab(&appearance).isEmpty());

    // The loop ended on the dark scheme, so that is the look these pictures are taken in.
    UiCheck::screenshot(&general, general.size(), QStringLiteral("pane-general"));
    UiCheck::screenshot(&appearance, appearance.size(), QStringLiteral("pane-appearance"));
    UiCheck::screenshot(&trusted, QSize(700, trusted.height()), QStringLiteral("pane-permissions-trusted"));
    sim.stopWindowManager();
    // Brings the same pane into its untrusted state before the last picture, although the variable
    // is still called `trusted`.
    permission.refresh();
    UiCheck::screenshot(&trusted, QSize(700, trusted.height()), QStringLiteral("pane-permissions-untrusted"));
}
