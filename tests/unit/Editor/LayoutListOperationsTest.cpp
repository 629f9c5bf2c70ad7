/*
 * Tests the operations on the list of layouts: naming, adding, duplicating, deleting and binding
 * to displays. Each test builds an editor state from given layouts, acts through that state, and
 * then reads the stored list, the selection, the undo count and the number of saves. The tests
 * hold two kinds of change apart: adding, duplicating and deleting are undo steps, while bindings
 * are saved without becoming one, so undo does not bring them back.
 */
#include "EditorFixture.h"

#include "Models/LayoutTemplates.h"

using LayoutListOps = EditorFixture;

namespace {

QStringList names(const QList<Layout> &layouts)
{
    QStringList out;
    for (const Layout &l : layouts)
        out.append(l.name);
    return out;
}

// Screens are 1000 wide, so multiples of 1000 for `x` place them side by side. The one at 0 is the
// primary screen, so a set needs exactly one there.
PlatformScreen screen(const QString &name, qreal x)
{
    PlatformScreen s;
    s.name = name; // an empty name gives a screen without a display UUID
    s.frame = s.visibleFrame = QRectF(x, 0, 1000, 800);
    s.primary = x == 0;
    return s;
}

} // namespace

TEST_F(LayoutListOps, NextUntitledNameTakesTheFirstFreeNumber)
{
    // `taken` holds the names already in the list, `expected` the name offered next.
    struct Case
    {
        QStringList taken;
        QString expected;
    };
    // The plain name stands for number one, so numbering starts at 2. The first gap is filled:
    // with the plain name and 3 taken the answer is 2, not 4.
    const QList<Case> cases = {
        {{}, QStringLiteral("Untitled Layout")},
        {{QStringLiteral("Untitled Layout"), QStringLiteral("Untitled Layout 3")}, QStringLiteral("Untitled Layout 2")},
        {{QStringLiteral("Untitled Layout"), QStringLiteral("Untitled Layout 2")}, QStringLiteral("Untitled Layout 3")},
        // Exact text: another case or a parenthesised number blocks nothing.
        {{QStringLiteral("untitled layout")}, QStringLiteral("Untitled Layout")},
        {{QStringLiteral("Untitled Layout"), QStringLiteral("Untitled Layout (2)")},
            QStringLiteral("Untitled Layout 2")},
    };
    for (const Case &c : cases) {
        QList<Layout> layouts;
        for (const QString &name : c.taken)
            layouts.append(layout(name));
        // The state is built anew for each case, and the message lists the taken names to show
        // which case failed.
        EXPECT_EQ(editor(layouts).nextUntitledName(), c.expected) << c.taken.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(LayoutListOps, AddLayoutAppendsABlankThreeColumnLayoutAndSelectsIt)
{
    const Layout a = layout(QStringLiteral("Untitled Layout"), {QRectF(0, 0, 1, 1)});
    LayoutEditorState &s = editor({a});
    // A zone is selected beforehand so that the later check proves that adding a layout clears the
    // zone selection.
    s.setSelectedZoneID(a.zones.first().id);

    s.addLayout();

    ASSERT_EQ(layouts().size(), 2);
    const Layout &added = layouts().last();
    EXPECT_EQ(added.name, QStringLiteral("Untitled Layout 2"));
    EXPECT_FALSE(added.autoFill);
    ASSERT_EQ(added.zones.size(), 3);
    // The columns are equal thirds over the full height, starting at 0, 1/3 and 2/3 and named from
    // "Col 1".
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(added.zones[i].name, QStringLiteral("Col %1").arg(i + 1));
        EXPECT_DOUBLE_EQ(added.zones[i].rect.x(), i / 3.0);
        EXPECT_DOUBLE_EQ(added.zones[i].rect.width(), 1 / 3.0);
        EXPECT_DOUBLE_EQ(added.zones[i].rect.height(), 1.0);
    }
    EXPECT_EQ(s.selectedLayoutID(), added.id);
    EXPECT_FALSE(s.selectedZoneID());
    // The layout and its three zones are one undo step and one save, so a single undo restores the
    // list exactly.
    EXPECT_EQ(s.history().undoCount(), 1);
    EXPECT_EQ(saves, 1);
    s.performUndo();
    EXPECT_EQ(layouts(), QList<Layout>{a});
}

TEST_F(LayoutListOps, DuplicateCopiesZonesWithNewIdsAndAutoFillOff)
{
    // Only the first zone gets a name, so the copies are checked both for a zone with a name and
    // for one without.
    Layout source = layout(QStringLiteral("Work"), {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)});
    source.autoFill = true;
    source.zones[0].name = QStringLiteral("Left");
    LayoutEditorState &s = editor({source});

    // The same source is copied twice. Both copies get the same name, as duplicates are not
    // numbered the way new layouts are, so only their ids tell them apart.
    s.duplicate(source);
    s.duplicate(source);

    ASSERT_EQ(layouts().size(), 3);
    EXPECT_EQ(names(layouts()),
        (QStringList{QStringLiteral("Work"), QStringLiteral("Copy of Work"), QStringLiteral("Copy of Work")}));
    const Layout &copy = layouts()[1];
    EXPECT_NE(copy.id, source.id);
    EXPECT_NE(copy.id, layouts()[2].id);
    EXPECT_FALSE(copy.autoFill);
    ASSERT_EQ(copy.zones.size(), 2);
    // Zone ids must be new in relation to the source and also between the two copies, while
    // rectangle and name are carried over.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(copy.zones[i].id, source.zones[i].id);
        EXPECT_NE(copy.zones[i].id, layouts()[2].zones[i].id);
        EXPECT_EQ(copy.zones[i].rect, source.zones[i].rect);
        EXPECT_EQ(copy.zones[i].name, source.zones[i].name); // no name stays no name
    }
    // The selection follows the latest copy, and each copy is an undo step of its own.
    EXPECT_EQ(s.selectedLayoutID(), layouts()[2].id);
    EXPECT_EQ(s.history().undoCount(), 2);
}

TEST_F(LayoutListOps, DeleteSelectedSelectsTheFirstRemainingLayout)
{
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B"), {QRectF(0, 0, 1, 1)}),
                 c = layout(QStringLiteral("C"));
    LayoutEditorState &s = editor({a, b, c});
    QList<QUuid> deleted;
    // Connected before the deletion, so the list shows that exactly one deletion is announced and
    // for which layout.
    QObject::connect(store.get(), &LayoutStore::layoutDeleted, store.get(), [&](const QUuid &id) { deleted.append(id); });
    // The last layout is chosen because its neighbour B and the first layout A differ, which makes
    // the rule for the next selection visible.
    s.setSelectedLayoutID(c.id);

    s.deleteSelected();

    EXPECT_EQ(names(layouts()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(s.selectedLayoutID(), a.id); // not the neighbour B
    EXPECT_EQ(deleted, QList<QUuid>{c.id});
    EXPECT_EQ(s.history().undoCount(), 1);

    // Deleting the only layout leaves no selection; with none selected nothing happens.
    editor({b});
    state->setSelectedZoneID(b.zones.first().id);
    state->deleteSelected();
    EXPECT_TRUE(layouts().isEmpty());
    EXPECT_FALSE(state->selectedLayoutID());
    EXPECT_FALSE(state->selectedZoneID());
    state->deleteSelected();
    EXPECT_EQ(state->history().undoCount(), 1);
}

TEST_F(LayoutListOps, UndoingADeletionBringsTheLayoutBackWithoutItsBindings)
{
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B"));
    LayoutEditorState &s = editor({a, b});
    // The layout gets both kinds of binding, one for the display and one for a space on it, since
    // deleting it has to clear both.
    store->bind(uuidOfFirstScreen(), b.id);
    store->setSpaceBinding(uuidOfFirstScreen(), 2, b.id);
    s.setSelectedLayoutID(b.id);

    s.deleteSelected();
    s.performUndo();

    // The comparison covers ids, zones and order, so the layout returns as it was and at its old
    // place. Its bindings are not part of the undo step and stay gone.
    EXPECT_EQ(layouts(), (QList<Layout>{a, b}));
    EXPECT_FALSE(s.hasAnyBinding(b.id));
    EXPECT_TRUE(store->spaceBindings().isEmpty());
    EXPECT_TRUE(s.assignedDisplayIndices(b).isEmpty());
}

TEST_F(LayoutListOps, MenuDeleteMovesTheSelectionOnlyWhenItWasTheDeletedLayout)
{
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B"), {QRectF(0, 0, 1, 1)}),
                 c = layout(QStringLiteral("C"));
    LayoutEditorState &s = editor({a, b, c});
    s.setSelectedLayoutID(b.id);
    s.setSelectedZoneID(b.zones.first().id);

    // C is not selected, so the selected layout and its selected zone both stay as they are.
    s.deleteLayout(c.id);
    EXPECT_EQ(s.selectedLayoutID(), b.id);
    EXPECT_EQ(s.selectedZoneID(), b.zones.first().id);

    // B is selected, so the selection goes to the first remaining layout and the zone, which went
    // with B, is cleared.
    s.deleteLayout(b.id);
    EXPECT_EQ(s.selectedLayoutID(), a.id);
    EXPECT_FALSE(s.selectedZoneID());
    EXPECT_EQ(s.history().undoCount(), 2);
}

TEST_F(LayoutListOps, RowValueNamesTheConnectedDisplaysBoundInTheActiveProfile)
{
    // The positions passed in count from 0 and the text counts from 1, so {0, 2} reads "1, 3". The
    // words "zone" and "display" each take the singular for one, and without positions the part
    // about displays is left out.
    EXPECT_EQ(LayoutEditorState::layoutRowValue(3, {0, 2}), QStringLiteral("3 zones, bound to displays 1, 3"));
    EXPECT_EQ(LayoutEditorState::layoutRowValue(2, {1}), QStringLiteral("2 zones, bound to display 2"));
    EXPECT_EQ(LayoutEditorState::layoutRowValue(3, {}), QStringLiteral("3 zones"));
    EXPECT_EQ(LayoutEditorState::layoutRowValue(1, {}), QStringLiteral("1 zone"));

    sim.setScreens(
        {screen(QStringLiteral("One"), 0), screen(QStringLiteral("Two"), 1000), screen(QStringLiteral("Three"), 2000)});
    displays->refresh();
    const QString one = *displays->screens()[0].displayUUID, two = *displays->screens()[1].displayUUID,
                  three = *displays->screens()[2].displayUUID;
    const Layout a = layout(QStringLiteral("A"), {QRectF(0, 0, 1, 1), QRectF(), QRectF()}),
                 b = layout(QStringLiteral("B"));
    LayoutEditorState &s = editor({a, b});
    // Bound to the third and the first screen, in that order: sorted by position.
    store->setBindings({{three, a.id}, {two, b.id}, {one, a.id}});
    EXPECT_EQ(s.assignedDisplayIndices(a), (QList<int>{0, 2}));
    EXPECT_EQ(LayoutEditorState::layoutRowValue(a.zones.size(), s.assignedDisplayIndices(a)),
        QStringLiteral("3 zones, bound to displays 1, 3"));

    // A display that is not connected adds nothing.
    store->setBindings({{QStringLiteral("00000000-0000-0000-0000-00000000AWAY"), a.id}});
    EXPECT_TRUE(s.assignedDisplayIndices(a).isEmpty());

    // Bindings of a profile that is not active show nothing.
    store->setBindings({{one, a.id}});
    const DisplayProfile other = store->addProfileCopyingActiveBindings(QStringLiteral("Other"), false);
    store->setActiveProfile(other.id, false);
    EXPECT_TRUE(s.assignedDisplayIndices(a).isEmpty());
}

TEST_F(LayoutListOps, ToggleBindingUnbindsMovesOrAppends)
{
    sim.setScreens({screen(QStringLiteral("One"), 0), screen(QStringLiteral("Two"), 1000)});
    displays->refresh();
    const QString one = *displays->screens()[0].displayUUID, two = *displays->screens()[1].displayUUID;
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B"));
    LayoutEditorState &s = editor({a, b});

    // Bound here, twice: both bindings of that display go, the others stay in order.
    store->setBindings({{one, a.id}, {two, b.id}, {one, a.id}});
    s.toggleBinding(one, a.id);
    EXPECT_EQ(store->bindings(), (QList<DisplayBinding>{{two, b.id}}));
    EXPECT_EQ(saves, 1);

    // Bound elsewhere: moves to this layout, in place.
    s.toggleBinding(two, a.id);
    // An entry is rewritten, not added: a display that moves to another layout must not keep its
    // old binding, so B has no display left.
    EXPECT_EQ(store->bindings(), (QList<DisplayBinding>{{two, a.id}}));
    EXPECT_TRUE(s.assignedDisplayIndices(b).isEmpty());

    // Unbound: appended.
    s.toggleBinding(one, b.id);
    EXPECT_EQ(store->bindings(), (QList<DisplayBinding>{{two, a.id}, {one, b.id}}));
    EXPECT_EQ(saves, 3);

    // A live layout of the display survives unbinding but not binding.
    store->setLiveLayout(b, two);
    s.toggleBinding(two, a.id);
    EXPECT_TRUE(store->effectiveLayout(two).has_value());
    EXPECT_EQ(store->effectiveLayout(two)->id, b.id);
    s.toggleBinding(two, a.id);
    EXPECT_EQ(store->effectiveLayout(two)->id, a.id);

    // None of it is an undo step.
    EXPECT_EQ(s.history().undoCount(), 0);
}

TEST_F(LayoutListOps, RemoveAllBindingsCountsDisplaysThatAreAway)
{
    const QString away = QStringLiteral("00000000-0000-0000-0000-00000000AWAY");
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B"));
    LayoutEditorState &s = editor({a, b});
    store->setBindings({{away, a.id}, {uuidOfFirstScreen(), b.id}});

    // This looks at the stored bindings and not at the connected screens, unlike
    // `assignedDisplayIndices()`, which reports nothing for a display that is away.
    EXPECT_TRUE(s.hasAnyBinding(a.id));
    s.removeAllBindings(a.id);
    EXPECT_FALSE(s.hasAnyBinding(a.id));
    // Only the bindings of the given layout go; the one of B is untouched.
    EXPECT_EQ(store->bindings(), (QList<DisplayBinding>{{uuidOfFirstScreen(), b.id}}));
    // Saved also when there was nothing to remove.
    s.removeAllBindings(a.id);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(s.history().undoCount(), 0);
}
