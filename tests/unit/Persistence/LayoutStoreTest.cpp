/*
 * Checks how a layout store picks a layout or profile, changes its data and announces the changes,
 * using a store that writes to a file in its own folder. The fixture fills the store and saves it
 * before a test acts, so a test starts from known data both in memory and on disk. The larger
 * tests are tables whose cases run on a fresh fixture and compare the value found, the state left
 * behind or the order of recorded signals. Checks that read the file right after an operation need
 * the library small enough to be written during the save itself.
 */
#include "Persistence/LayoutStore.h"
#include "StoreTestSupport.h"

#include <functional>

namespace {

// Fixed identifiers let the case tables name layouts before any fixture exists.
const QUuid kOne = QUuid::fromString(QStringLiteral("11111111-1111-4111-8111-000000000001"));
const QUuid kTwo = QUuid::fromString(QStringLiteral("11111111-1111-4111-8111-000000000002"));
const QUuid kThree = QUuid::fromString(QStringLiteral("11111111-1111-4111-8111-000000000003"));
// The fixture gives no layout this identifier, so a binding to it dangles and an operation on it
// finds nothing. One case later adds a layout under it, to have an identifier that is new to the
// store.
const QUuid kGone = QUuid::fromString(QStringLiteral("11111111-1111-4111-8111-0000000000FF"));
// Display identifiers in these tests only have to differ from one another.
const QString X = QStringLiteral("X");
const QString Y = QStringLiteral("Y");
const QString Z = QStringLiteral("Z");

// The zone gets a new identifier on every call, so a test that needs the same layout twice must
// keep the returned value instead of calling again with the same arguments.
Layout layoutNamed(const QUuid &id, const char *name)
{
    return Layout{id, QString::fromLatin1(name), {Zone{QUuid::createUuid(), QRectF(0, 0, 1, 1), std::nullopt}}, false};
}

// The identifier is random, so a case table cannot state it; cases find a profile by its name
// through the fixture, or by its position in the store.
DisplayProfile profile(const char *name, QList<DisplayBinding> bindings)
{
    return DisplayProfile{QUuid::createUuid(), QString::fromLatin1(name), std::move(bindings), std::nullopt};
}

// A store on its own file with three layouts and the profiles given; the first profile active.
struct Fixture
{
    explicit Fixture(QList<DisplayProfile> profiles = {profile("A", {})})
        : store(folder.file(QStringLiteral("library.json")))
    {
        // The order matters: "One" stands first, so it is the layout that displays without a
        // usable binding fall back to.
        store.setLayouts({layoutNamed(kOne, "One"), layoutNamed(kTwo, "Two"), layoutNamed(kThree, "Three")});
        store.setProfiles(profiles);
        // An empty list has no first element to take an identifier from, so that case leaves the
        // store without an active one.
        store.setActiveProfileID(profiles.isEmpty() ? std::nullopt : std::optional<QUuid>(profiles.first().id));
        // The setters above change memory and emit signals but write nothing. Without this save
        // the file would not hold the starting data.
        store.save();
    }

    // Returns the first profile with that name, so names within one fixture should be unique, and
    // a lookup after a rename must use the new name.
    QUuid profileID(const char *name) const
    {
        for (const DisplayProfile &p : store.profiles()) {
            if (p.name == QLatin1String(name))
                return p.id;
        }
        // An unknown name gives the null identifier, which no profile made by the helper above
        // carries; the store then treats it like any other unknown profile.
        return {};
    }

    // Declared before the store because members are built in this order: the store's constructor
    // already needs the path. Destruction runs the other way, so the folder is still there while
    // the store goes away.
    StoreFolder folder;
    LayoutStore store;
};

// Records, in order, the change signals, saved and the operations' own signals.
struct Recorder
{
    // The slots keep this recorder's address, so it must stay alive and in place while the store
    // emits. Everything runs on one thread, so the slots run during the emission and the list
    // shows the true order.
    explicit Recorder(LayoutStore &store)
    {
        QObject::connect(&store, &LayoutStore::saved, &store, [this] { events << QStringLiteral("saved"); });
        QObject::connect(&store, &LayoutStore::appRulesEdited, &store, [this] { events << QStringLiteral("appRulesEdited"); });
        // The profile's name is added to the entry, so an expected list also checks which profile
        // became active, not just that a switch happened.
        QObject::connect(&store, &LayoutStore::activeProfileSwitched, &store, [this](const DisplayProfile &p) { events << QStringLiteral("activeProfileSwitched ") + p.name; });
        QObject::connect(&store, &LayoutStore::layoutDeleted, &store, [this](const QUuid &id) { events << QStringLiteral("layoutDeleted ") + id.toString(); });
        // Builds a slot that records a fixed text and ignores the signal's arguments. It keeps
        // only the pointer to the name, so the name must outlive the connection, as a string
        // literal does.
        const auto record = [this](const char *name) { return [this, name] { events << QString::fromLatin1(name); }; };
        QObject::connect(&store, &LayoutStore::layoutsChanged, &store, record("layoutsChanged"));
        QObject::connect(&store, &LayoutStore::profilesChanged, &store, record("profilesChanged"));
        QObject::connect(&store, &LayoutStore::activeProfileIDChanged, &store, record("activeProfileIDChanged"));
        QObject::connect(&store, &LayoutStore::appRulesChanged, &store, record("appRulesChanged"));
        QObject::connect(&store, &LayoutStore::spaceBindingsChanged, &store, record("spaceBindingsChanged"));
        QObject::connect(&store, &LayoutStore::liveOverridesChanged, &store, record("liveOverridesChanged"));
        QObject::connect(&store, &LayoutStore::currentSpaceOrdinalForDisplayChanged, &store,
            record("currentSpaceOrdinalForDisplayChanged"));
    }
    QStringList events;
};

// Keeps "no layout" apart from a layout with an empty name, and lets the tables state the expected
// layout by name alone.
std::optional<QString> nameOf(const std::optional<Layout> &layout)
{
    return layout ? std::optional<QString>(layout->name) : std::nullopt;
}

} // namespace

// Workspace binding, then the active profile's first binding of the display, then the first
// layout; each step only when its layout exists.
TEST(LayoutStore, LayoutForDisplay)
{
    struct Case
    {
        const char *what;
        QList<DisplayProfile> profiles;
        // Left empty where the fixture's data is enough; the loop tests for that, since calling an
        // empty std::function throws.
        std::function<void(LayoutStore &)> setup;
        QString display;
        // No value is expected only when the store has no layouts at all, because otherwise the
        // first layout is the last resort.
        std::optional<QString> expected;
    };
    // Makes a setup that binds two workspaces of X, 2 to an existing layout and 3 to a missing
    // one, and then reports the given ordinal as the current one. The ordinal is captured by value
    // at both levels because the setup runs long after this call has returned.
    const auto onSpace = [](qint64 ordinal) {
        return [ordinal](LayoutStore &store) {
            store.setSpaceBindings(
                {SpaceBinding{QUuid::createUuid(), X, 2, kThree}, SpaceBinding{QUuid::createUuid(), X, 3, kGone}});
            store.setCurrentSpaceOrdinalForDisplay([ordinal](const QString &display) -> std::optional<qint64> {
                // An ordinal of 0 serves as the sign for "the function has no answer". Other
                // displays get no answer either, so workspace bindings can only take effect on X.
                if (display != X || ordinal == 0)
                    return std::nullopt;
                return ordinal;
            });
        };
    };
    const QList<DisplayProfile> bindsXToTwo{profile("A", {{X, kTwo}})};
    // Two cases fix what "first binding" means. With X bound to a missing layout and then to
    // "Three", the search stops at the first and falls back to "One", not "Three". With Y to
    // "Three", X to "Two" and X to "Three", a query for X skips Y's entry and gives "Two".
    const Case cases[] = {
        {"display without any binding", bindsXToTwo, {}, Y, QStringLiteral("One")},
        {"profile binding", bindsXToTwo, {}, X, QStringLiteral("Two")},
        {"first binding of the display names a missing layout", {profile("A", {{X, kGone}, {X, kThree}})}, {}, X,
            QStringLiteral("One")},
        {"first binding of the display counts", {profile("A", {{Y, kThree}, {X, kTwo}, {X, kThree}})}, {}, X,
            QStringLiteral("Two")},
        {"workspace binding wins", bindsXToTwo, onSpace(2), X, QStringLiteral("Three")},
        {"workspace binding of a deleted layout", bindsXToTwo, onSpace(3), X, QStringLiteral("Two")},
        {"workspace without binding", bindsXToTwo, onSpace(4), X, QStringLiteral("Two")},
        {"ordinal function answers none", bindsXToTwo, onSpace(0), X, QStringLiteral("Two")},
        {"no ordinal function", bindsXToTwo,
            [](LayoutStore &store) {
                // The binding exists, but without an ordinal function the current workspace is
                // unknown, so it cannot apply and the profile's binding decides.
                store.setSpaceBindings({SpaceBinding{QUuid::createUuid(), X, 1, kThree}});
            },
            X, QStringLiteral("Two")},
        {"dangling active profile uses the first profile", {profile("A", {{X, kThree}}), profile("B", {{X, kTwo}})},
            [](LayoutStore &store) { store.setActiveProfileID(kGone); }, X, QStringLiteral("Three")},
        {"no active profile identifier uses the first profile",
            {profile("A", {{X, kThree}}), profile("B", {{X, kTwo}})},
            [](LayoutStore &store) { store.setActiveProfileID(std::nullopt); }, X, QStringLiteral("Three")},
        {"second profile active", {profile("A", {{X, kThree}}), profile("B", {{X, kTwo}})},
            [](LayoutStore &store) { store.setActiveProfileID(store.profiles()[1].id); }, X, QStringLiteral("Two")},
        {"no layouts", bindsXToTwo, [](LayoutStore &store) { store.setLayouts({}); }, X, std::nullopt},
        {"no profiles", {}, {}, X, QStringLiteral("One")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.profiles);
        if (c.setup)
            c.setup(f.store);
        // Without a live layout both lookups must agree, so each case checks the two against the
        // same expectation.
        EXPECT_EQ(nameOf(f.store.layoutForDisplayUUID(c.display)), c.expected);
        EXPECT_EQ(nameOf(f.store.effectiveLayout(c.display)), c.expected);
    }
}

// A live layout lies over the stored choice for one display: the effective lookup sees it, the
// plain lookup does not, and binding that display removes it.
TEST(LayoutStore, LiveLayoutsOverrideUntilBound)
{
    Fixture f({profile("A", {{X, kTwo}})});
    Layout live = layoutNamed(QUuid::createUuid(), "Live");
    f.store.setLiveLayout(live, X);
    EXPECT_EQ(nameOf(f.store.effectiveLayout(X)), QStringLiteral("Live"));
    EXPECT_EQ(nameOf(f.store.effectiveLayout(Y)), QStringLiteral("One"));
    EXPECT_EQ(nameOf(f.store.layoutForDisplayUUID(X)), QStringLiteral("Two"));
    // Does two things: it drops the live layout of X and changes the profile's binding from "Two"
    // to "Three". If only the first happened, the next check would find "Two".
    f.store.bind(X, kThree);
    EXPECT_EQ(nameOf(f.store.effectiveLayout(X)), QStringLiteral("Three"));

    f.store.setLiveLayout(live, X);
    f.store.setLiveLayout(live, Y);
    f.store.clearLiveOverride(Y);
    // Y falls back to the first layout because profile A binds only X.
    EXPECT_EQ(nameOf(f.store.effectiveLayout(Y)), QStringLiteral("One"));
    f.store.clearAllLiveOverrides();
    // Still "Three": clearing live layouts leaves the binding made earlier untouched.
    EXPECT_EQ(nameOf(f.store.effectiveLayout(X)), QStringLiteral("Three"));
    // Live layouts are never written.
    EXPECT_FALSE(f.folder.read(QStringLiteral("library.json")).contains("Live"));
}

// A profile qualifies only if all displays it binds are connected, and its score is the number of
// different displays bound. The highest score wins; a tie goes to the active profile if it is
// among the tied ones, otherwise to the first of them.
TEST(LayoutStore, BestMatchingProfile)
{
    struct Case
    {
        const char *what;
        QList<DisplayProfile> profiles;
        // A name rather than an identifier, resolved once the fixture holds the profiles.
        const char *active; // nullptr: no active identifier
        QSet<QString> connected;
        const char *expected; // nullptr: none
    };
    // In the case with the active profile among lower scores, X and Y are connected: A scores 1, B
    // and C score 2. A is active but not part of the tie, so the earlier of the other two, B, is
    // chosen. Being active breaks ties and adds nothing to a score.
    const Case cases[] = {
        {"more bound displays win", {profile("A", {{X, kOne}}), profile("B", {{X, kOne}, {Y, kTwo}})}, "A", {X, Y, Z},
            "B"},
        {"a profile with a missing display never wins",
            {profile("A", {{X, kOne}}), profile("B", {{X, kOne}, {Y, kTwo}})}, "B", {X}, "A"},
        {"tie goes to the active profile", {profile("A", {{X, kOne}}), profile("C", {{X, kTwo}})}, "C", {X}, "C"},
        {"tie without the active one goes to the first", {profile("A", {{X, kOne}}), profile("C", {{X, kTwo}})},
            nullptr, {X}, "A"},
        {"active profile among lower scores does not matter",
            {profile("A", {{X, kOne}}), profile("B", {{X, kOne}, {Y, kOne}}), profile("C", {{Y, kOne}, {X, kTwo}})},
            "A", {X, Y}, "B"},
        {"duplicate bindings count once", {profile("A", {{X, kOne}, {X, kTwo}}), profile("B", {{X, kOne}, {Y, kOne}})},
            "A", {X}, "A"},
        {"a profile without bindings qualifies with score 0", {profile("A", {{Y, kOne}}), profile("E", {})}, "A", {X},
            "E"},
        {"nothing qualifies", {profile("A", {{Y, kOne}})}, "A", {X}, nullptr},
        {"no profiles", {}, nullptr, {X}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.profiles);
        // Replaces the fixture's own choice, which made the first profile active.
        f.store.setActiveProfileID(c.active ? std::optional<QUuid>(f.profileID(c.active)) : std::nullopt);
        const std::optional<DisplayProfile> best = f.store.bestMatchingProfile(c.connected);
        if (!c.expected) {
            EXPECT_FALSE(best.has_value());
            continue;
        }
        // Must be fatal, since the next line dereferences the result. It leaves the whole test, so
        // the remaining cases are not run after a failure here.
        ASSERT_TRUE(best.has_value());
        EXPECT_EQ(best->name, QLatin1String(c.expected));
    }
}

// Signals once the change is complete, then the save with saved, then the operation's own
// signal; nothing at all when an operation finds nothing to do.
TEST(LayoutStore, NotificationAndCallbackOrder)
{
    // Built with the same toString() form that the recorder uses, braces included, so that the two
    // texts can match.
    const QString deleted = QStringLiteral("layoutDeleted ") + kGone.toString();
    struct Case
    {
        const char *what;
        // Takes the fixture, not just the store, so that a case can look up the random profile
        // identifiers when it runs.
        std::function<void(Fixture &)> operation;
        QStringList expected;
    };
    // Plain setters emit their change signal without saving, and emit nothing when the value is
    // equal. Operations on profiles do nothing for an unknown profile, whereas deleting an unknown
    // rule or layout still announces the change and saves. Deleting the active profile A shows the
    // full order: the list changes, the active identifier changes, the file is saved, and last
    // comes the switch to B.
    const Case cases[] = {
        {"activate another profile with the flag", [](Fixture &f) { f.store.setActiveProfile(f.profileID("B"), true); },
            {"activeProfileIDChanged", "saved", "activeProfileSwitched B"}},
        {"activate another profile without the flag",
            [](Fixture &f) { f.store.setActiveProfile(f.profileID("B"), false); },
            {"activeProfileIDChanged", "saved"}},
        {"activate the active profile", [](Fixture &f) { f.store.setActiveProfile(f.profileID("A"), true); }, {}},
        {"activate an unknown profile", [](Fixture &f) { f.store.setActiveProfile(kGone, true); }, {}},
        {"delete the active profile", [](Fixture &f) { EXPECT_TRUE(f.store.deleteProfile(f.profileID("A"))); },
            {"profilesChanged", "activeProfileIDChanged", "saved", "activeProfileSwitched B"}},
        {"delete an inactive profile", [](Fixture &f) { EXPECT_TRUE(f.store.deleteProfile(f.profileID("C"))); },
            {"profilesChanged", "saved"}},
        {"delete an unknown profile", [](Fixture &f) { EXPECT_FALSE(f.store.deleteProfile(kGone)); }, {}},
        {"upsert a rule",
            [](Fixture &f) {
                f.store.upsert(AppRule{QUuid::createUuid(), QStringLiteral("b"), QStringLiteral("A"), false, {}});
            },
            {"appRulesChanged", "saved", "appRulesEdited"}},
        {"delete an unknown rule", [](Fixture &f) { f.store.deleteRule(kGone); },
            {"appRulesChanged", "saved", "appRulesEdited"}},
        {"delete an unknown layout", [](Fixture &f) { f.store.deleteLayout(kGone); },
            {"layoutsChanged", "profilesChanged", "spaceBindingsChanged", "saved", deleted}},
        {"upsert an unchanged layout", [](Fixture &f) { f.store.upsert(f.store.layouts()[0]); },
            {"layoutsChanged", "saved"}},
        {"assign equal layouts", [](Fixture &f) { f.store.setLayouts(QList<Layout>(f.store.layouts())); }, {}},
        {"assign other layouts", [](Fixture &f) { f.store.setLayouts({}); }, {"layoutsChanged"}},
        {"assign the same active identifier", [](Fixture &f) { f.store.setActiveProfileID(f.profileID("A")); }, {}},
        {"bind a display", [](Fixture &f) { f.store.bind(X, kTwo); },
            {"liveOverridesChanged", "profilesChanged", "saved"}},
        {"assign the active bindings", [](Fixture &f) { f.store.setBindings(QList<DisplayBinding>{}); },
            {"profilesChanged"}},
        {"rename an unknown profile", [](Fixture &f) { f.store.renameProfile(kGone, QStringLiteral("N")); }, {}},
        {"rename a profile", [](Fixture &f) { f.store.renameProfile(f.profileID("C"), QString()); },
            {"profilesChanged", "saved"}},
        {"set bindings of an unknown profile", [](Fixture &f) { f.store.setBindings({}, kGone); }, {}},
        {"set the scene of a profile", [](Fixture &f) { f.store.setAutoRestoreSessionID(kGone, f.profileID("B")); },
            {"profilesChanged", "saved"}},
        {"clear a workspace binding that does not exist",
            [](Fixture &f) { f.store.setSpaceBinding(X, 1, std::nullopt); }, {"spaceBindingsChanged", "saved"}},
        {"add a profile", [](Fixture &f) { f.store.addProfileCopyingActiveBindings(QStringLiteral("N"), true); },
            {"profilesChanged", "saved"}},
        {"clear a live layout that is not set", [](Fixture &f) { f.store.clearLiveOverride(X); },
            {"liveOverridesChanged"}},
        {"assign the ordinal function", [](Fixture &f) { f.store.setCurrentSpaceOrdinalForDisplay(nullptr); },
            {"currentSpaceOrdinalForDisplayChanged"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A starts with a binding so that binding X to another layout, or assigning an empty list,
        // is a real change. B follows A directly and so becomes active when A is deleted; C serves
        // as the inactive profile to delete or rename.
        Fixture f({profile("A", {{X, kOne}}), profile("B", {}), profile("C", {})});
        // Connected only after the fixture is filled and saved, so signals from the setup do not
        // show up in the list.
        Recorder recorder(f.store);
        c.operation(f);
        // The whole list is compared, so an extra, repeated or misplaced signal fails the case as
        // much as a lacking one.
        EXPECT_EQ(recorder.events, c.expected);
    }
}

// The operations' signals come after the file is written, see the changed state, and may call the store.
TEST(LayoutStore, CallbacksSeeTheSavedStateAndMayReenter)
{
    Fixture f({profile("A", {{X, kOne}}), profile("B", {{X, kTwo}})});
    int deletions = 0;
    // The first deletion, of "One", calls this slot, which deletes "Two" and so enters the slot
    // again before the first call has returned. The counter stops it there: two calls in total,
    // leaving one of the three layouts.
    QObject::connect(&f.store, &LayoutStore::layoutDeleted, &f.store, [&](const QUuid &id) {
        ++deletions;
        EXPECT_FALSE(f.store.layout(id).has_value());
        // Searches the whole file, so the profile's binding to the deleted layout must be gone as
        // well. The text has to be in the form in which the file stores identifiers, otherwise the
        // check would hold whatever the file contains.
        EXPECT_FALSE(f.folder.read(QStringLiteral("library.json"))
                         .contains(id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
        if (deletions == 1)
            f.store.deleteLayout(kTwo); // re-enters once
    });
    int switches = 0;
    // Declared apart from the connect call because the slot captures it by reference and needs it
    // to name its own connection.
    QMetaObject::Connection switched;
    switched = QObject::connect(&f.store, &LayoutStore::activeProfileSwitched, &f.store, [&](const DisplayProfile &p) {
        // Disconnecting itself while running, and changing the store, must both be safe.
        ++switches;
        QObject::disconnect(switched);
        f.store.renameProfile(p.id, QStringLiteral("Renamed"));
    });
    f.store.deleteLayout(kOne);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(f.store.layouts().size(), 1);
    // Switches from A to B; the slot renames B during this call, so the new name is already
    // visible on the next line.
    f.store.setActiveProfile(f.store.profiles()[1].id, true);
    EXPECT_EQ(f.store.activeProfile()->name, QStringLiteral("Renamed"));
    // A second real switch, back to the first profile. The count stays at 1 only because the slot
    // disconnected itself during the first one.
    f.store.setActiveProfile(f.store.profiles()[0].id, true);
    EXPECT_EQ(switches, 1);
}

// The resulting state of each operation is checked here, where the test above looked at the
// signals. A case has its own fixture, so cases do not depend on their order.
TEST(LayoutStore, Operations)
{
    struct Case
    {
        const char *what;
        // Returns nothing, as the fatal assertions require. A failed one leaves only the function
        // of its own case, and the loop goes on with the next.
        std::function<void(Fixture &)> run;
    };
    const Case cases[] = {
        {"a rule with a new identifier replaces the rule of its application",
            [](Fixture &f) {
                const AppRule first{
                    QUuid::createUuid(), QStringLiteral("org.example.mail"), QStringLiteral("Mail"), false, {}};
                const AppRule other{
                    QUuid::createUuid(), QStringLiteral("org.example.term"), QStringLiteral("Term"), true, {}};
                f.store.upsert(first);
                f.store.upsert(other);
                const AppRule replacement{QUuid::createUuid(), QStringLiteral("org.example.mail"),
                    QStringLiteral("Mail 2"), true, AutoPlaceTarget{std::nullopt, 1}};
                f.store.upsert(replacement);
                ASSERT_EQ(f.store.appRules().size(), 2);
                // The replacement takes the old rule's place in the list although its identifier
                // is new, because the application matches; appending it would put it after "Term".
                EXPECT_EQ(f.store.appRules()[0], replacement);
                EXPECT_EQ(f.store.rule(QStringLiteral("org.example.mail")), replacement);
                // Application identifiers are compared with regard to case.
                EXPECT_FALSE(f.store.rule(QStringLiteral("ORG.EXAMPLE.MAIL")).has_value());
                // Same identifier: replaced where it stands, even with another application.
                AppRule renamed = other;
                renamed.bundleID = QStringLiteral("org.example.shell");
                f.store.upsert(renamed);
                EXPECT_EQ(f.store.appRules()[1], renamed);
                f.store.deleteRule(replacement.id);
                // Deleting goes by the rule's identifier, here the replacement's, as the first
                // rule's identifier left the store with it.
                EXPECT_EQ(f.store.appRules(), QList<AppRule>{renamed});
            }},
        {"deleting a layout removes every binding of it",
            [](Fixture &f) {
                // A profile identifier directs the bindings to that profile; without one they go
                // to the active profile. Bindings are spread over A, the inactive B and the
                // workspaces to show that deletion reaches beyond the active profile.
                f.store.setBindings({{X, kTwo}, {Y, kOne}, {Z, kTwo}}, f.profileID("A"));
                f.store.setBindings({{X, kTwo}}, f.profileID("B"));
                f.store.setSpaceBinding(X, 1, kTwo);
                f.store.setSpaceBinding(Y, 2, kTwo);
                f.store.setSpaceBinding(Y, 3, kOne);
                int calls = 0;
                QObject::connect(&f.store, &LayoutStore::layoutDeleted, &f.store, [&](const QUuid &) { ++calls; });
                f.store.deleteLayout(kTwo);
                // One signal for the layout, although five bindings go with it: two in A, one in B
                // and two of workspaces.
                EXPECT_EQ(calls, 1);
                EXPECT_FALSE(f.store.layout(kTwo).has_value());
                EXPECT_EQ(f.store.profiles()[0].bindings, (QList<DisplayBinding>{{Y, kOne}}));
                EXPECT_TRUE(f.store.profiles()[1].bindings.isEmpty());
                ASSERT_EQ(f.store.spaceBindings().size(), 1);
                EXPECT_EQ(f.store.spaceBindings()[0].layoutID, kOne);
            }},
        {"binding updates the first binding of the display or appends",
            [](Fixture &f) {
                f.store.setBindings({{X, kOne}, {X, kTwo}});
                f.store.bind(X, kThree);
                f.store.bind(Y, kGone); // not checked against the layouts
                // Only the first binding of X moves to "Three"; the second stays at "Two", and Y,
                // which had none, is appended.
                EXPECT_EQ(f.store.bindings(), (QList<DisplayBinding>{{X, kThree}, {X, kTwo}, {Y, kGone}}));
                // A second store on the same path reads what the binding operation saved. The
                // repeated display and the binding to an unknown layout must come back unchanged.
                LayoutStore reloaded(f.store.fileURL());
                EXPECT_EQ(reloaded.bindings(), f.store.bindings());
            }},
        {"binding without any profile only clears the live layout",
            [](Fixture &f) {
                f.store.setProfiles({});
                f.store.setLiveLayout(layoutNamed(QUuid::createUuid(), "Live"), X);
                int saves = 0;
                QObject::connect(&f.store, &LayoutStore::saved, &f.store, [&] { ++saves; });
                f.store.bind(X, kTwo);
                EXPECT_EQ(saves, 0);
                // With the live layout cleared and no profile to hold the new binding, only the
                // first layout remains.
                EXPECT_EQ(nameOf(f.store.effectiveLayout(X)), QStringLiteral("One"));
            }},
        {"a profile from the connected displays",
            [](Fixture &f) {
                f.store.setBindings({{X, kTwo}, {X, kThree}, {Y, kThree}});
                // Each display given, in that order, is bound to the layout it has now: Z has no
                // binding and gets the first layout, X gets the first of its two, Y its only one.
                // The name is kept with its spaces.
                const DisplayProfile made = f.store.addProfileCapturingDisplayUUIDs(QStringLiteral(" New "), {Z, X, Y});
                EXPECT_EQ(made.name, QStringLiteral(" New "));
                EXPECT_EQ(made.bindings, (QList<DisplayBinding>{{Z, kOne}, {X, kTwo}, {Y, kThree}}));
                EXPECT_EQ(f.store.profiles().last(), made);
                // Adding a profile does not make it active.
                EXPECT_EQ(f.store.activeProfile()->name, QStringLiteral("A"));
                // Unlike deleting a layout, assigning an empty list leaves the profiles' bindings
                // alone. X therefore still passes on its binding to "Two", while Z has neither a
                // binding nor a first layout and is left out.
                f.store.setLayouts({});
                EXPECT_EQ(f.store.addProfileCapturingDisplayUUIDs(QStringLiteral("Bare"), {Z, X}).bindings,
                    (QList<DisplayBinding>{{X, kTwo}}));
            }},
        {"a profile copying the active bindings",
            [](Fixture &f) {
                f.store.setBindings({{X, kTwo}});
                EXPECT_EQ(
                    f.store.addProfileCopyingActiveBindings(QStringLiteral("Copy"), true).bindings, f.store.bindings());
                // The flag decides whether the active bindings are copied; without it the profile
                // starts empty. With the three from the fixture this makes five profiles.
                EXPECT_TRUE(f.store.addProfileCopyingActiveBindings(QStringLiteral("Empty"), false).bindings.isEmpty());
                EXPECT_EQ(f.store.profiles().size(), 5);
            }},
        {"workspace bindings: update keeps the identifier, none removes all of them",
            [](Fixture &f) {
                f.store.setSpaceBinding(X, 2, kOne);
                const QUuid id = f.store.spaceBindings()[0].id;
                f.store.setSpaceBinding(X, 2, kTwo);
                ASSERT_EQ(f.store.spaceBindings().size(), 1);
                // Changing the layout of a bound workspace edits the existing entry, so its
                // identifier stays valid for whoever holds it.
                EXPECT_EQ(f.store.spaceBindings()[0].id, id);
                EXPECT_EQ(f.store.spaceBinding(X, 2)->layoutID, kTwo);
                EXPECT_FALSE(f.store.spaceBinding(X, 3).has_value());
                // Assigning the list directly allows two entries for the same display and ordinal,
                // which setting one binding at a time does not produce. Clearing must remove both;
                // of the three entries only the one for Y is left.
                QList<SpaceBinding> twice = f.store.spaceBindings();
                twice.append(SpaceBinding{QUuid::createUuid(), X, 2, kThree});
                twice.append(SpaceBinding{QUuid::createUuid(), Y, 2, kThree});
                f.store.setSpaceBindings(twice);
                f.store.setSpaceBinding(X, 2, std::nullopt);
                ASSERT_EQ(f.store.spaceBindings().size(), 1);
                EXPECT_EQ(f.store.spaceBindings()[0].displayUUID, Y);
            }},
        {"deleting profiles",
            [](Fixture &f) {
                f.store.setActiveProfileID(std::nullopt); // the first profile then counts as active
                QList<QString> changedTo;
                QObject::connect(&f.store, &LayoutStore::activeProfileSwitched, &f.store, [&](const DisplayProfile &p) { changedTo << p.name; });
                EXPECT_TRUE(f.store.deleteProfile(f.profileID("B")));
                // Deleting an inactive profile does not fill in the active identifier, even though
                // none was set.
                EXPECT_FALSE(f.store.activeProfileID().has_value());
                // A counts as active only by being first, yet deleting it is handled as a switch:
                // C, the only one left, is announced and its identifier is now set explicitly.
                EXPECT_TRUE(f.store.deleteProfile(f.profileID("A")));
                EXPECT_EQ(changedTo, QList<QString>{QStringLiteral("C")});
                EXPECT_EQ(f.store.activeProfileID(), f.profileID("C"));
                // The last profile cannot be deleted; the call reports false and the list stays as
                // it is.
                EXPECT_FALSE(f.store.deleteProfile(f.profileID("C")));
                EXPECT_EQ(f.store.profiles().size(), 1);
            }},
        {"layouts are replaced in place or appended",
            [](Fixture &f) {
                Layout changed = f.store.layouts()[1];
                changed.autoFill = true;
                f.store.upsert(changed);
                // No layout has this identifier yet, so it is added at the end as the fourth,
                // while the changed one above was matched by its identifier and kept its position.
                f.store.upsert(layoutNamed(kGone, "Four"));
                EXPECT_EQ(f.store.layouts()[1], changed);
                EXPECT_EQ(f.store.layouts().size(), 4);
                EXPECT_EQ(f.store.layouts().last().name, QStringLiteral("Four"));
                LayoutStore reloaded(f.store.fileURL());
                EXPECT_EQ(reloaded.layouts(), f.store.layouts());
            }},
        {"arguments that alias the store's own data",
            [](Fixture &f) {
                // The argument is the identifier of the very element to be removed, so the store
                // must not depend on it after the removal. "Two" and "Three" remain, and the
                // upsert that follows replaces "Two" by itself.
                f.store.deleteLayout(f.store.layouts()[0].id);
                f.store.upsert(f.store.layouts()[0]);
                f.store.renameProfile(f.store.profiles()[0].id, f.store.profiles()[1].name);
                // Profile A has no bindings, so value() supplies the fallback and the display is
                // X; the layout bound is now the first remaining one, "Two".
                f.store.bind(f.store.profiles()[0].bindings.value(0, DisplayBinding{X, kTwo}).displayUUID,
                    f.store.layouts()[0].id);
                EXPECT_EQ(f.store.layouts().size(), 2);
                EXPECT_EQ(f.store.profiles()[0].name, QStringLiteral("B"));
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f({profile("A", {}), profile("B", {}), profile("C", {})});
        c.run(f);
    }
}
