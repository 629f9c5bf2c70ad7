/*
 * Exercises the editor's state object without building a page. Each test makes a fresh state over
 * a list of layouts through the fixture, changes it, and reads the outcome from the store, the
 * history counts and a running count of saves. A rename takes a target and a draft and happens on
 * commit, which also records the undo step; other edits can be undone only if a snapshot was taken
 * before them. Each call of editor makes a new state, and the fixture's state member then stands
 * for the latest one.
 */
#include "EditorFixture.h"

#include <QSignalSpy>

#include <functional>
#include <memory>
#include <vector>

using EditorState = EditorFixture;

TEST_F(EditorState, FirstSelectionPrefersTheFirstScreensBoundLayout)
{
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B"));
    store->setLayouts({a, b});
    // B is second in the list, so its selection shows that the binding wins over the order.
    store->bind(uuidOfFirstScreen(), b.id);
    EXPECT_EQ(editor({a, b}).selectedLayoutID(), b.id);
    EXPECT_FALSE(state->selectedZoneID());

    // A screen without a UUID falls back to the first layout; an empty store selects nothing.
    PlatformScreen anonymous;
    // With no UUID there is nothing to look a binding up by, so the one made for the other screen
    // does not count.
    anonymous.frame = anonymous.visibleFrame = QRectF(0, 0, 1440, 900);
    sim.setScreens({anonymous});
    EXPECT_EQ(editor({a, b}).selectedLayoutID(), a.id);
    EXPECT_FALSE(editor({}).selectedLayoutID());
    EXPECT_FALSE(state->currentIndex());
}

TEST_F(EditorState, UniquelyNamedAddsTheFirstFreeSuffix)
{
    // A row holds the names already in use, the name asked for and the result. With A and A (2) in
    // use, A is tried first, then A (2), and A (3) is free. A suffix in the asked name is plain
    // text: X (2) becomes X (2) (2) and is not counted up to X (3).
    struct Case
    {
        QStringList taken;
        QString asked;
        QString expected;
    } cases[] = {
        {{"A"}, "B", "B"}, {{"A"}, "A", "A (2)"}, {{"A", "A (2)"}, "A", "A (3)"}, {{"X (2)"}, "X (2)", "X (2) (2)"},
        {{"a"}, "A", "A"}, // exact text: case matters
        {{"A "}, "A", "A"}, // and nothing is trimmed
    };
    for (const Case &c : cases) {
        // Each row gets its own list and state, so names from one row are not taken in the next.
        QList<Layout> ls;
        for (const QString &name : c.taken)
            ls.append(layout(name));
        EXPECT_EQ(editor(ls).uniquelyNamed(c.asked), c.expected) << c.asked.toStdString();
    }
}

// A blank name is refused for a layout, means no name for a zone, and the header's field stores
// its text untrimmed. The counts run on through the whole test: two layout renames make 2 undo
// steps, the zone's makes 3, and the header's adds none.
TEST_F(EditorState, RenamesFollowTheirTrimmingAndSnapshotRules)
{
    Layout l = layout(QStringLiteral("Work"), {QRectF(0, 0, 0.5, 1)});
    l.zones[0].name = QStringLiteral("Chat");
    LayoutEditorState &s = editor({l});
    const QUuid zoneID = l.zones[0].id;

    // A layout renamed to blanks keeps its name and records nothing, and the alert closes.
    s.setLayoutRenameTarget(l.id);
    // Spaces and a newline trim to nothing, and the commit has to find that out before it takes a
    // snapshot, or the undo count would be 1.
    s.setRenameDraft(QStringLiteral("  \n "));
    s.commitLayoutRename();
    EXPECT_EQ(layouts()[0].name, QStringLiteral("Work"));
    EXPECT_EQ(s.history().undoCount(), 0);
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(s.layoutRenameTarget());

    // The same name is still one undo step and one save; a new one is trimmed.
    for (const QString &draft : {QStringLiteral("Work"), QStringLiteral("  Focus  ")}) {
        // The target is set anew in each pass because a commit clears it.
        s.setLayoutRenameTarget(l.id);
        s.setRenameDraft(draft);
        s.commitLayoutRename();
    }
    EXPECT_EQ(layouts()[0].name, QStringLiteral("Focus"));
    EXPECT_EQ(s.history().undoCount(), 2);
    EXPECT_EQ(saves, 2);

    // A zone renamed to blanks loses its name, as one undo step.
    s.setZoneRenameTarget(LayoutEditorState::ZoneRenameTarget{0, zoneID});
    s.setRenameDraft(QStringLiteral("   "));
    s.commitZoneRename();
    EXPECT_EQ(layouts()[0].zones[0].name, std::nullopt);
    EXPECT_EQ(s.history().undoCount(), 3);
    EXPECT_FALSE(s.zoneRenameTarget());

    // The header's name field writes as typed, without history; the save follows a pause.
    s.setLayoutName(0, QStringLiteral(" typed "));
    EXPECT_EQ(layouts()[0].name, QStringLiteral(" typed "));
    EXPECT_EQ(s.history().undoCount(), 3);
    EXPECT_EQ(saves, 3);
    // Advancing the scheduler by the whole delay stands in for the pause, so the test does not
    // wait in real time.
    scheduler.advance(LayoutEditorState::saveDelay);
    EXPECT_EQ(saves, 4);
}

TEST_F(EditorState, StaleTargetsDoNothingButStillCloseTheirAlert)
{
    const Layout l = layout(QStringLiteral("Work"), {QRectF(0, 0, 0.5, 1)});
    LayoutEditorState &s = editor({l});
    // The reference for the end of the test: no stale call may have changed the layouts, not even
    // in part.
    const QList<Layout> before = layouts();

    s.setLayoutRenameTarget(QUuid::createUuid());
    s.setRenameDraft(QStringLiteral("New"));
    s.commitLayoutRename();
    // There is one layout with one zone. Index 1 is just past the end, -1 lies before the start,
    // and the last target has a valid index with an id that no zone carries.
    const LayoutEditorState::ZoneRenameTarget staleTargets[]
        = {{1, l.zones[0].id}, {-1, l.zones[0].id}, {0, QUuid::createUuid()}};
    for (const auto &target : staleTargets) {
        s.setZoneRenameTarget(target);
        s.commitZoneRename();
        EXPECT_FALSE(s.zoneRenameTarget());
    }
    // The callback would empty the rectangle, so the comparison with the earlier layouts below
    // shows that it reached no stored zone. The save flag is true, yet a call that finds no zone
    // must not save either.
    s.mutateZone(1, l.zones[0].id, true, [](Zone &z) { z.rect = QRectF(); });
    s.mutateZone(0, QUuid::createUuid(), true, [](Zone &z) { z.rect = QRectF(); });
    s.setLayoutName(3, QStringLiteral("x"));

    EXPECT_FALSE(s.layoutRenameTarget());
    EXPECT_EQ(layouts(), before);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(s.history().undoCount(), 0);
    // Reading a name past the end gives an empty string instead of failing.
    EXPECT_EQ(s.layoutName(5), QString());
}

TEST_F(EditorState, SelectingAnotherLayoutClearsTheZoneSelection)
{
    const Layout a = layout(QStringLiteral("A"), {QRectF(0, 0, 1, 1)}), b = layout(QStringLiteral("B"));
    LayoutEditorState &s = editor({a, b});
    s.setSelectedLayoutID(a.id);
    s.setSelectedZoneID(a.zones[0].id);
    // Choosing the layout that is already selected is no change and must keep the zone.
    s.setSelectedLayoutID(a.id);
    EXPECT_EQ(s.selectedZoneID(), a.zones[0].id);
    s.setSelectedLayoutID(b.id);
    EXPECT_FALSE(s.selectedZoneID());
    EXPECT_EQ(s.currentIndex(), 1);
}

TEST_F(EditorState, MutateZoneIsOneObservedChangeAndSavesOnlyWhenAsked)
{
    const Layout l = layout(QStringLiteral("A"), {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)});
    LayoutEditorState &s = editor({l});
    // The callback writes two fields, but the store announces one change, so an observer never
    // sees the new rectangle with the old name.
    QSignalSpy changes(store.get(), &LayoutStore::layoutsChanged);
    s.mutateZone(0, l.zones[1].id, false, [](Zone &z) {
        z.rect = QRectF(0.6, 0, 0.4, 1);
        z.name = QStringLiteral("Side");
    });
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(layouts()[0].zones[1].rect, QRectF(0.6, 0, 0.4, 1));
    s.mutateZone(0, l.zones[1].id, true, [](Zone &z) { z.rect = QRectF(0.7, 0, 0.3, 1); });
    EXPECT_EQ(saves, 1);
    // mutateZone takes no snapshot, even when it saves. A caller that wants the edit undoable has
    // to call snapshotBeforeChange first.
    EXPECT_EQ(s.history().undoCount(), 0);
}

// History -----------------------------------------------------------------------------------

namespace {

// Takes the same steps as the rename alert. Each call with a name that is not blank makes one undo
// step, even if the name stays the same.
void renameTo(LayoutEditorState &s, const QUuid &id, const QString &name)
{
    s.setLayoutRenameTarget(id);
    s.setRenameDraft(name);
    s.commitLayoutRename();
}

} // namespace

TEST_F(EditorState, HistoryKeepsTheLast80EditsAndANewEditEmptiesRedo)
{
    const Layout l = layout(QStringLiteral("0"));
    LayoutEditorState &s = editor({l});
    // The name starts as 0, and edit i records the name i - 1. Of the 85 snapshots the five
    // oldest, names 0 to 4, fall out, so undoing all that is left ends at 5.
    for (int i = 1; i <= 85; ++i)
        renameTo(s, l.id, QString::number(i));
    int undos = 0;
    while (s.canUndo()) {
        s.performUndo();
        ++undos;
    }
    EXPECT_EQ(undos, 80);
    EXPECT_EQ(layouts()[0].name, QStringLiteral("5"));
    // Each undo moved one entry over to redo, so the redo side is as long as the number of undos.
    EXPECT_EQ(s.history().redoCount(), 80);

    // One step forward leaves 79 redo entries, enough to show that the next edit drops them all.
    s.performRedo();
    EXPECT_EQ(layouts()[0].name, QStringLiteral("6"));
    renameTo(s, l.id, QStringLiteral("new"));
    EXPECT_FALSE(s.canRedo());
    s.performRedo(); // nothing to redo: nothing changes, nothing is saved
    EXPECT_EQ(layouts()[0].name, QStringLiteral("new"));
}

TEST_F(EditorState, UndoAndRedoMoveBetweenSnapshotsAndSaveOnceEach)
{
    const Layout l = layout(QStringLiteral("Before"));
    LayoutEditorState &s = editor({l});
    renameTo(s, l.id, QStringLiteral("After"));
    // Typed into the header after the snapshot: redo brings it back, since the redo entry is
    // taken when undoing.
    s.setLayoutName(0, QStringLiteral("After, typed"));
    // Takes the rename's own save out of the count. The header's text is saved only after the
    // delay, and the scheduler is not advanced here, so what follows counts undo and redo alone.
    saves = 0;
    s.performUndo();
    EXPECT_EQ(layouts()[0].name, QStringLiteral("Before"));
    EXPECT_EQ(saves, 1);
    s.performRedo();
    EXPECT_EQ(layouts()[0].name, QStringLiteral("After, typed"));
    EXPECT_EQ(saves, 2);
    s.performUndo();
    EXPECT_EQ(layouts()[0].name, QStringLiteral("Before"));
    EXPECT_TRUE(s.canRedo());
}

TEST_F(EditorState, UndoRepairsTheSelectionById)
{
    const Layout a = layout(QStringLiteral("A"), {QRectF(0, 0, 1, 1)});
    LayoutEditorState &s = editor({a});

    // Undoing an added (and selected) layout selects the snapshot's first layout.
    const Layout added = layout(QStringLiteral("Added"), {QRectF(0, 0, 1, 1)});
    // The snapshot has to come before the store is written, since undo goes back to what the store
    // held at this moment. Here that is the list with A alone.
    s.snapshotBeforeChange();
    store->upsert(added);
    s.setSelectedLayoutID(added.id);
    s.setSelectedZoneID(added.zones[0].id);
    s.performUndo();
    // The selected id is no longer in the list, so the selection falls back to the first layout,
    // and the zone goes because it belonged to the layout that vanished.
    EXPECT_EQ(s.selectedLayoutID(), a.id);
    EXPECT_FALSE(s.selectedZoneID());

    // Undoing the selected layout's deletion leaves the selection where the deletion put it.
    s.setSelectedLayoutID(a.id);
    s.snapshotBeforeChange();
    // This empties the list. The undo brings the layout back under the same id, so the selection
    // resolves to index 0 again.
    store->deleteLayout(a.id);
    s.performUndo();
    EXPECT_EQ(s.selectedLayoutID(), a.id);
    EXPECT_EQ(s.currentIndex(), 0);

    // Undoing a zone's addition while it is selected clears the zone only.
    s.snapshotBeforeChange();
    // The zone is added to a copy, and upsert puts that copy in place of the layout with the same
    // id. The layout's id thus survives the undo, while the new zone's id does not.
    Layout grown = layouts()[0];
    grown.zones.append(Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 0.5), std::nullopt});
    store->upsert(grown);
    s.setSelectedZoneID(grown.zones.last().id);
    s.performUndo();
    EXPECT_EQ(s.selectedLayoutID(), a.id);
    EXPECT_FALSE(s.selectedZoneID());
}

TEST_F(EditorState, UndoLeavesDisplayBindingsAlone)
{
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B"));
    LayoutEditorState &s = editor({a, b});
    renameTo(s, a.id, QStringLiteral("A2"));
    // Made after the snapshot, so an undo that restored bindings as well would lose it and fail
    // the size check.
    store->bind(uuidOfFirstScreen(), b.id);
    s.performUndo();
    ASSERT_EQ(store->bindings().size(), 1);
    EXPECT_EQ(store->bindings()[0].layoutID, b.id);
    EXPECT_EQ(layouts()[0].name, QStringLiteral("A"));
}

TEST_F(EditorState, ExportNeedsACurrentLayoutAndImportAlwaysOpens)
{
    LayoutEditorState &s = editor({});
    // Without a current layout the request is dropped, so no export target is left behind.
    s.requestExportSelected();
    EXPECT_FALSE(s.exportTarget());
    s.setImporting(true);
    EXPECT_TRUE(s.isImporting());
    // This call makes a new state, which is why the check below reads the state member and not s.
    editor({layout(QStringLiteral("A"))}).requestExportSelected();
    EXPECT_EQ(state->exportTarget(), ExportTarget::selected);
}

// Makes each change with a spy on all six signals, so a change that is announced on a second
// signal fails just like one that is not announced.
TEST_F(EditorState, EachChangeIsAnnouncedOnItsOwnSignalOnceAndARepeatIsSilent)
{
    const Layout l = layout(QStringLiteral("A"), {QRectF(0, 0, 1, 1)});
    using Signal = void (LayoutEditorState::*)();
    struct Case
    {
        const char *what;
        std::function<void(LayoutEditorState &)> change;
        Signal announced;
        // True for the setters, where a second call with the same value changes nothing. A
        // snapshot adds a history entry on each call, so its row runs once.
        bool repeatIsSilent = true;
    } cases[] = {
        {"zone selected", [&](LayoutEditorState &s) { s.setSelectedZoneID(l.zones[0].id); },
            &LayoutEditorState::selectionChanged},
        {"layout unselected", [](LayoutEditorState &s) { s.setSelectedLayoutID(std::nullopt); },
            &LayoutEditorState::selectionChanged},
        {"snapshot", [](LayoutEditorState &s) { s.snapshotBeforeChange(); }, &LayoutEditorState::historyChanged, false},
        {"grid snapping", [](LayoutEditorState &s) { s.setSnapToGrid(true); },
            &LayoutEditorState::canvasOptionsChanged},
        {"grid divisions", [](LayoutEditorState &s) { s.setGridDivisions(5); },
            &LayoutEditorState::canvasOptionsChanged},
        {"preview aspect", [](LayoutEditorState &s) { s.setPreviewAspect(PreviewAspect::square); },
            &LayoutEditorState::canvasOptionsChanged},
        {"inspector unit", [](LayoutEditorState &s) { s.setInspectorUnit(InspectorUnit::pixels); },
            &LayoutEditorState::canvasOptionsChanged},
        {"canvas focus", [](LayoutEditorState &s) { s.setCanvasFocused(true); },
            &LayoutEditorState::canvasFocusedChanged},
        {"layout rename opened", [&](LayoutEditorState &s) { s.setLayoutRenameTarget(l.id); },
            &LayoutEditorState::renameTargetsChanged},
        {"zone rename opened",
            [&](LayoutEditorState &s) {
                s.setZoneRenameTarget(LayoutEditorState::ZoneRenameTarget{0, l.zones[0].id});
            },
            &LayoutEditorState::renameTargetsChanged},
        {"export requested", [](LayoutEditorState &s) { s.setExportTarget(ExportTarget::all); },
            &LayoutEditorState::exchangeChanged},
        {"import panel opened", [](LayoutEditorState &s) { s.setImporting(true); },
            &LayoutEditorState::exchangeChanged},
        {"alert message", [](LayoutEditorState &s) { s.setImportErrorMessage(QStringLiteral("Bad file")); },
            &LayoutEditorState::exchangeChanged},
    };
    const Signal all[] = {&LayoutEditorState::selectionChanged, &LayoutEditorState::historyChanged,
        &LayoutEditorState::canvasOptionsChanged, &LayoutEditorState::canvasFocusedChanged,
        &LayoutEditorState::renameTargetsChanged, &LayoutEditorState::exchangeChanged};
    for (const Case &c : cases) {
        // Each row needs a fresh state: a value left over from an earlier row could turn the
        // change into a silent repeat. The new state has its layout selected, so unselecting it is
        // a real change.
        LayoutEditorState &s = editor({l});
        // A QSignalSpy cannot be copied, so the vector holds pointers. The order is that of the
        // signal array, and the check below pairs the two by index. The spies come after the state
        // is built, so signals from its construction are not counted.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (Signal signal : all)
            spies.push_back(std::make_unique<QSignalSpy>(&s, signal));
        // The second call, where there is one, must leave the count at 1.
        c.change(s);
        if (c.repeatIsSilent)
            c.change(s);
        for (size_t i = 0; i < std::size(all); ++i)
            EXPECT_EQ(spies[i]->count(), all[i] == c.announced ? 1 : 0) << c.what << ", signal " << i;
    }
}
