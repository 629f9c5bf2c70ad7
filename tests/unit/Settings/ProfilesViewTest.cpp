/*
 * Operates the profiles page through its own buttons, pickers and dialogs and checks the result in
 * the layout store, the preferences and the sessions, and also changes those and checks that the
 * page follows. The fixture holds the data objects and builds the page on first use, so a test can
 * prepare data before or after the page exists. Choices in a card travel to the store, and the
 * card then shows what the store holds. Tests generally look up cards and pickers again after a
 * change instead of keeping old pointers, and call settle() after closing a dialog before they
 * check the outcome.
 */
#include "Settings/DSToggle.h"
#include "Settings/ProfileRow.h"
#include "Settings/ProfilesView.h"
#include "support/SettingsPageFixture.h"
#include "support/Settle.h"
#include "support/TestText.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QLayout>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Each call makes a new random id, so two profiles with the same name are still different
// profiles. There are no bindings and no scene to restore.
DisplayProfile profileNamed(const QString &name)
{
    return DisplayProfile{QUuid::createUuid(), name, {}, std::nullopt};
}

// The position in the result is the index that choose() takes for the same picker.
QStringList items(const QComboBox *combo)
{
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result.append(combo->itemText(i));
    return result;
}

// The picker is found by its object name, which carries the display's identifier. The result is
// null when the card has no row for that display, and tests use this to show that a row is absent.
QComboBox *bindingPicker(ProfileRow *row, const QString &uuid)
{
    return row->findChild<QComboBox *>(QStringLiteral("binding-") + uuid);
}

// Starts each test with two screens, so that uuidOf(0) belongs to DP-1 and uuidOf(1) to HDMI-1,
// and with no page yet.
class ProfilesViewTest : public SettingsPageFixture
{
protected:
    ProfilesViewTest()
    {
        addScreen(QStringLiteral("DP-1"), true);
        addScreen(QStringLiteral("HDMI-1"));
    }

    // Builds the page on the first call and returns the same one afterwards. Data set before that
    // call is seen at construction; data set later must reach the page through its own updates.
    ProfilesView *page()
    {
        if (!m_page)
            m_page = std::make_unique<ProfilesView>(*store, *displays, preferences, *sessions);
        return m_page.get();
    }

    // Asks the page for its present cards on each call, so the index means the position now. It
    // must be within range, as at() does not check it gently.
    ProfileRow *row(qsizetype i) { return page()->rows().at(i); }

    // The page refers to objects owned by the base fixture. Being a member of the derived class,
    // it is destroyed before them.
    std::unique_ptr<ProfilesView> m_page;
};

} // namespace

// The plain name comes first and numbering starts at 2; the lowest free one is taken, not the one
// after the highest.
TEST(ProfilesView, UntitledNamesFillTheFirstGap)
{
    struct Case
    {
        QStringList taken;
        const char *next;
    };
    // With "New Profile" and "New Profile 3" taken the answer is "New Profile 2", and with just
    // "New Profile 3" taken it is the plain name. Names must match exactly to count as taken, so
    // "new profile" leaves "New Profile" free.
    const Case cases[] = {
        {{}, "New Profile"},
        {{"Default"}, "New Profile"},
        {{"New Profile", "New Profile 2"}, "New Profile 3"},
        {{"New Profile", "New Profile 3"}, "New Profile 2"},
        {{"New Profile 3"}, "New Profile"},
        {{"new profile"}, "New Profile"},
        {{"New Profile", "New Profile "}, "New Profile 2"},
    };
    for (const Case &c : cases) {
        QList<DisplayProfile> profiles;
        for (const QString &name : c.taken)
            profiles.append(profileNamed(name));
        // The taken names are joined into the failure message, since the cases carry no label.
        EXPECT_EQ(text(ProfilesView::nextUntitledName(profiles)), c.next) << text(c.taken.join(u'|'));
    }
}

// Creating from the current state activates the new profile, while adding an empty one leaves the
// active profile alone.
TEST_F(ProfilesViewTest, CreateFromCurrentBindsTheConnectedDisplaysAndActivates)
{
    const Layout second = store->layouts().at(1);
    // Just the second display is bound. The first stays without a binding so that the test can see
    // what is recorded for it.
    store->bind(uuidOf(1), second.id);
    int activations = 0;
    QObject::connect(store.get(), &LayoutStore::activeProfileSwitched, store.get(), [&](const DisplayProfile &) { ++activations; });

    page()->createFromCurrentButton()->click();
    ASSERT_EQ(store->profiles().size(), 2);
    const DisplayProfile created = store->profiles().last();
    EXPECT_EQ(created.name, QStringLiteral("New Profile"));
    // The unbound display gets a written binding to the first layout, the one it was falling
    // through to, so the new profile records what was in effect and not merely a copy of the old
    // bindings.
    EXPECT_EQ(
        created.bindings, (QList<DisplayBinding>{{uuidOf(0), store->layouts().first().id}, {uuidOf(1), second.id}}));
    EXPECT_EQ(store->activeProfile()->id, created.id);
    EXPECT_EQ(activations, 1);
    ASSERT_EQ(page()->rows().size(), 2);
    EXPECT_TRUE(row(1)->isActive());
    EXPECT_FALSE(row(0)->isActive());

    // "New Profile" is taken by now, so this one becomes "New Profile 2". It has no bindings, and
    // the activation count stays at 1.
    page()->addEmptyButton()->click();
    ASSERT_EQ(store->profiles().size(), 3);
    EXPECT_EQ(store->profiles().last().name, QStringLiteral("New Profile 2"));
    EXPECT_TRUE(store->profiles().last().bindings.isEmpty());
    EXPECT_EQ(store->activeProfile()->id, created.id);
    EXPECT_EQ(activations, 1);

    // Activate on another card.
    row(0)->findChild<QPushButton *>(QStringLiteral("activate"))->click();
    EXPECT_EQ(store->activeProfile()->id, store->profiles().first().id);
    // One switch from creating the profile and one from this click; the empty profile added none.
    EXPECT_EQ(activations, 2);
}

TEST_F(ProfilesViewTest, RenameTrimsAndABlankNameChangesNothing)
{
    struct Case
    {
        const char *typed;
        const char *stored;
    };
    // The cases run in order on the same profile: the blank name expects "Office" because the
    // first case left it there. The last shows that markup is kept as typed.
    const Case cases[] = {{"  Office \n", "Office"}, {"   ", "Office"}, {"<b>Home</b>", "<b>Home</b>"}};
    for (const Case &c : cases) {
        row(0)->findChild<QToolButton *>(QStringLiteral("rename"))->click();
        QDialog *alert = page()->renameAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(text(alert->windowTitle()), "Rename Profile");
        alert->findChild<QLineEdit *>()->setText(QString::fromUtf8(c.typed));
        // Accepts the dialog directly, in place of a click on its button. The store is checked
        // after settle().
        alert->accept();
        settle();
        EXPECT_EQ(text(store->profiles().first().name), c.stored) << c.typed;
    }
    // Cancel keeps the name.
    row(0)->findChild<QToolButton *>(QStringLiteral("rename"))->click();
    page()->renameAlert()->findChild<QLineEdit *>()->setText(QStringLiteral("Other"));
    page()->renameAlert()->reject();
    settle();
    EXPECT_EQ(text(store->profiles().first().name), "<b>Home</b>");
    // The card shows the stored name with its tags unchanged.
    EXPECT_TRUE(labelTexts(page()).contains(QStringLiteral("<b>Home</b>")));
}

// The last remaining profile must not be deleted, and with more than one the deletion still waits
// for an answer in the alert.
TEST_F(ProfilesViewTest, DeleteAsksAndTheOnlyProfileCannotGo)
{
    QToolButton *trash = row(0)->findChild<QToolButton *>(QStringLiteral("delete"));
    EXPECT_FALSE(trash->isEnabled());
    EXPECT_EQ(text(trash->toolTip()), "Can't delete the only profile");

    // A second profile makes deletion possible on both cards, the first included. The name has
    // tags and an ampersand to check that the alert's heading repeats them as they are.
    store->addProfileCopyingActiveBindings(QStringLiteral("<b>Work</b> & Co"), false);
    trash = row(1)->findChild<QToolButton *>(QStringLiteral("delete"));
    EXPECT_TRUE(trash->isEnabled());
    EXPECT_EQ(text(trash->toolTip()), "Delete this profile");
    EXPECT_TRUE(row(0)->findChild<QToolButton *>(QStringLiteral("delete"))->isEnabled());

    trash->click();
    DSMessage *alert = page()->deleteAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(text(alert->heading()), "Delete profile <b>Work</b> & Co?");
    EXPECT_EQ(text(alert->text()),
        "Bindings in this profile will be removed. Saved layouts and window sessions are unaffected.");
    // Cancel must leave both profiles in place; the deletion is then started afresh with a new
    // click.
    alert->button(DSMessage::Role::Cancel)->click();
    settle();
    EXPECT_EQ(store->profiles().size(), 2);

    row(1)->findChild<QToolButton *>(QStringLiteral("delete"))->click();
    // The button is picked by its label, so if the wording changes nothing is clicked and the
    // count below stays at 2.
    for (QAbstractButton *button : page()->deleteAlert()->buttons()) {
        if (button->text() == QStringLiteral("Delete"))
            button->click();
    }
    settle();
    ASSERT_EQ(store->profiles().size(), 1);
    EXPECT_EQ(page()->rows().size(), 1);
}

// An active id that matches no profile must not leave the page without an active card: the first
// profile takes that part and so offers no activate button, while the second does.
TEST_F(ProfilesViewTest, AStaleActiveIdShowsTheFirstProfileActive)
{
    store->addProfileCopyingActiveBindings(QStringLiteral("Second"), false);
    // A newly made id, so it belongs to neither profile.
    store->setActiveProfileID(QUuid::createUuid());
    EXPECT_TRUE(row(0)->isActive());
    EXPECT_FALSE(row(1)->isActive());
    EXPECT_FALSE(row(0)->findChild<QPushButton *>(QStringLiteral("activate")));
    EXPECT_TRUE(row(1)->findChild<QPushButton *>(QStringLiteral("activate")));
}

// Checks both directions: a click on the switch writes the preference, and a preference changed
// elsewhere moves the switch.
TEST_F(ProfilesViewTest, AutoActivateSwitchWritesThePreference)
{
    EXPECT_TRUE(page()->autoActivateToggle()->isChecked());
    page()->autoActivateToggle()->click();
    EXPECT_FALSE(preferences.autoActivateDisplayProfile());
    preferences.setAutoActivateDisplayProfile(true);
    EXPECT_TRUE(page()->autoActivateToggle()->isChecked());
}

// A screen without an identifier cannot be bound and gets no row, but it still uses up its
// position: the third screen is left out and the fourth keeps the number 4.
TEST_F(ProfilesViewTest, BindingRowsFollowScreenPositions)
{
    addScreen(QString()); // no UUID
    addScreen(QStringLiteral("DP-3"));
    QStringList numbers;
    // Picks out the position labels: at most three characters ending in a full stop, such as "4."
    // or "12.", which leaves out longer sentences. isVisibleTo() asks whether a label is hidden
    // within the card, and works even when the page is not on screen.
    for (const QLabel *label : row(0)->findChildren<QLabel *>()) {
        if (label->isVisibleTo(row(0)) && label->text().endsWith(u'.') && label->text().size() <= 3)
            numbers.append(label->text());
    }
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("4.")}));
    QComboBox *picker = bindingPicker(row(0), uuidOf(0));
    ASSERT_TRUE(picker);
    // "Default" takes index 0 and the layouts follow in store order, so the layout at position i
    // has index i + 1.
    QStringList expected{QStringLiteral("Default")};
    for (const Layout &layout : store->layouts())
        expected.append(layout.name);
    EXPECT_EQ(items(picker), expected);
}

// Checks how choices in the pickers change the list of bindings, including its order.
TEST_F(ProfilesViewTest, LayoutPickerBindsAndDefaultUnbinds)
{
    const QList<Layout> layouts = store->layouts();
    QComboBox *first = bindingPicker(row(0), uuidOf(0));
    EXPECT_EQ(first->currentIndex(), 0);
    EXPECT_EQ(text(first->toolTip()), "No binding — falls through to the first layout.");

    // Index 2 is layouts.at(1). Display 1 then gets index 3, layouts.at(2), and display 0 gets
    // index 1, layouts.at(0). The last step removes display 0's earlier entry and appends the new
    // one, which puts display 1 first.
    choose(first, 2);
    choose(bindingPicker(row(0), uuidOf(1)), 3);
    choose(bindingPicker(row(0), uuidOf(0)), 1);
    EXPECT_EQ(store->profiles().first().bindings,
        (QList<DisplayBinding>{{uuidOf(1), layouts.at(2).id}, {uuidOf(0), layouts.at(0).id}}))
        << "a new choice goes to the end";
    EXPECT_TRUE(bindingPicker(row(0), uuidOf(0))->toolTip().isEmpty());

    // Choosing "Default" removes the binding altogether instead of storing one to the first
    // layout, so the display falls through again.
    choose(bindingPicker(row(0), uuidOf(0)), 0);
    EXPECT_EQ(store->profiles().first().bindings, (QList<DisplayBinding>{{uuidOf(1), layouts.at(2).id}}));
    EXPECT_EQ(bindingPicker(row(0), uuidOf(0))->currentIndex(), 0);

    // A display bound twice shows its first binding and collapses to one on the next choice.
    DisplayProfile profile = store->profiles().first();
    // Display 0 is bound to layouts.at(1) and again to layouts.at(3). The picker shows the first
    // of these, at index 2; choosing index 4 drops both entries and appends a single one. The
    // store must hold at least four layouts for this.
    profile.bindings = {{uuidOf(0), layouts.at(1).id}, {uuidOf(1), layouts.at(2).id}, {uuidOf(0), layouts.at(3).id}};
    store->setBindings(profile.bindings, profile.id);
    EXPECT_EQ(bindingPicker(row(0), uuidOf(0))->currentIndex(), 2);
    choose(bindingPicker(row(0), uuidOf(0)), 4);
    EXPECT_EQ(store->profiles().first().bindings,
        (QList<DisplayBinding>{{uuidOf(1), layouts.at(2).id}, {uuidOf(0), layouts.at(3).id}}));
}

// Bindings survive while their display is away: the card counts them in a warning, and the row
// returns with the display.
TEST_F(ProfilesViewTest, DisconnectedDisplaysAreCountedAndComeBackAsRows)
{
    // Both identifiers are taken now because they are still needed after the screens have been
    // cleared.
    const QString first = uuidOf(0), second = uuidOf(1);
    const QUuid layoutID = store->layouts().first().id;
    store->setBindings({{first, layoutID}, {second, layoutID}}, store->profiles().first().id);
    // Returns the card's warning text, or an empty string when there is none. It reads the labels
    // anew on each call, so it can be used after every change of screens.
    const auto warning = [this] {
        for (const QString &t : labelTexts(row(0))) {
            if (t.startsWith(QLatin1String("Bindings reference")))
                return t;
        }
        return QString();
    };
    EXPECT_TRUE(warning().isEmpty());

    clearScreens();
    EXPECT_EQ(text(warning()), "Bindings reference 2 displays that aren't connected right now.");
    EXPECT_TRUE(labelTexts(row(0)).contains(QStringLiteral("No displays detected")));
    // The row goes away with the display even though the profile still has the binding.
    EXPECT_FALSE(bindingPicker(row(0), first));

    // The screen comes back under its old name, so its binding matches again and just the other
    // display is still counted. The wording must switch to the singular.
    addScreen(QStringLiteral("DP-1"), true);
    EXPECT_EQ(text(warning()), "Bindings reference 1 display that isn't connected right now.");
    EXPECT_TRUE(bindingPicker(row(0), first));
    EXPECT_EQ(ProfileRow::knownDisplays(store->profiles().first(), *displays), QStringList{second});
}

// The scenes are added oldest first, so an order that merely followed insertion would fail.
TEST_F(ProfilesViewTest, ScenePickerListsNoneThenNewestFirst)
{
    const QDateTime t0(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
    sessions->upsert(WindowSession{QUuid::createUuid(), QStringLiteral("Older"), t0, {}, true});
    sessions->upsert(WindowSession{QUuid::createUuid(), QStringLiteral("Newer"), t0.addSecs(60), {}, true});
    QComboBox *scenes = row(0)->findChild<QComboBox *>(QStringLiteral("session"));
    EXPECT_EQ(items(scenes), (QStringList{QStringLiteral("None"), QStringLiteral("Newer"), QStringLiteral("Older")}));
    // "None" takes index 0, so index 2 is the second scene, sessions().at(1).
    choose(scenes, 2);
    EXPECT_EQ(store->profiles().first().autoRestoreSessionID, sessions->sessions().at(1).id);
    choose(row(0)->findChild<QComboBox *>(QStringLiteral("session")), 0);
    // "None" clears the stored id, so the profile holds no scene at all.
    EXPECT_FALSE(store->profiles().first().autoRestoreSessionID);
}

// Sets up a card with the less common contents, runs the general interface checks on the page and
// takes a picture of it.
TEST_F(ProfilesViewTest, LooksRight)
{
    const UiCheck::AppStyle style;
    const QUuid layoutID = store->layouts().first().id;
    // The second binding names a display that no screen has, so the card also shows its warning
    // about absent displays.
    store->setBindings(
        {{uuidOf(0), layoutID}, {QStringLiteral("GONE-DISPLAY"), layoutID}}, store->profiles().first().id);
    store->addProfileCopyingActiveBindings(QStringLiteral("<b>Travel</b>"), false);
    // Comparing the joined list with an empty text makes a failure print the faults themselves.
    EXPECT_EQ(UiCheck::allFaults(page()).join(u'\n').toStdString(), "");
    // Far taller than needed, so that the cards are not squeezed while they are measured. The
    // layouts are then activated by hand, because positions are read at once without waiting for
    // events.
    page()->resize(700, 4000);
    page()->layout()->activate();
    ProfileRow *last = page()->rows().last();
    last->layout()->activate();
    // Takes the larger of two measures: the bottom of the last card at its preferred height plus
    // 80 pixels, and what the page's layout asks for. A card starting at 500 with a preferred
    // height of 220 gives 800 for the first.
    const int height = qMax(last->mapTo(page(), QPoint(0, last->sizeHint().height())).y() + 80,
        qMax(page()->layout()->totalHeightForWidth(700), page()->layout()->totalMinimumSize().height()));
    UiCheck::screenshot(page(), QSize(700, height), QStringLiteral("profiles"));
}

// Every card's scene picker lists the scenes from one shared list, so many scenes cost the same
// for two cards as for one; each picker keeps showing its own profile's scene when the scenes
// change, and a scene that is gone matches no entry.
TEST_F(ProfilesViewTest, ScenePickersShareOneListAndKeepTheirChoiceWhenScenesChange)
{
    const QDateTime t0(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
    QList<WindowSession> scenes;
    for (int i = 0; i < 3; ++i)
        scenes.append(WindowSession{QUuid::createUuid(), QStringLiteral("Scene %1").arg(i), t0, {}, true});
    sessions->setSessions(scenes);
    QList<DisplayProfile> profiles = {profileNamed(QStringLiteral("Office")), profileNamed(QStringLiteral("Laptop"))};
    profiles[0].autoRestoreSessionID = scenes.at(2).id;
    // Unlike an empty value, which means "None", this id is set but matches no scene.
    profiles[1].autoRestoreSessionID = QUuid::createUuid(); // a scene that is gone
    store->setProfiles(profiles);

    // Finds the card again on each call, so that it also works after the scenes or profiles have
    // changed.
    const auto picker = [&](qsizetype i) { return row(i)->findChild<QComboBox *>(QStringLiteral("session")); };
    ASSERT_TRUE(picker(0) && picker(1));
    // The same model object, not merely equal entries.
    EXPECT_EQ(picker(0)->model(), picker(1)->model());
    EXPECT_EQ(picker(0)->currentText(), QStringLiteral("Scene 2"));
    // No entry is selected, rather than "None" at index 0, so a lost scene is not shown as if none
    // had been chosen.
    EXPECT_EQ(picker(1)->currentIndex(), -1);

    // A scene added before the chosen one moves it down the list; the picker follows it.
    sessions->upsert(WindowSession{QUuid::createUuid(), QStringLiteral("Newest"), t0.addSecs(60), {}, true});
    settle();
    // Just the first two entries are compared: the other three scenes share one time, so their
    // order among themselves is left open.
    EXPECT_EQ(items(picker(0)).first(2), (QStringList{QStringLiteral("None"), QStringLiteral("Newest")}));
    EXPECT_EQ(picker(0)->currentText(), QStringLiteral("Scene 2"));
    EXPECT_EQ(picker(1)->currentIndex(), -1);

    // Its scene deleted, the first picker matches no entry either; the profile keeps the id.
    sessions->deleteSession(scenes.at(2).id);
    settle();
    EXPECT_EQ(picker(0)->currentIndex(), -1);
    EXPECT_EQ(store->profiles().first().autoRestoreSessionID, scenes.at(2).id);
    // A new choice replaces the id of the deleted scene; index 1 is the first scene after "None".
    choose(picker(0), 1);
    EXPECT_EQ(store->profiles().first().autoRestoreSessionID, sessions->sessions().first().id);
}
