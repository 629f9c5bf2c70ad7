/*
 * Checks which signals a view of the layout list receives when the editor's data changes: a change
 * of one row, one insertion, one removal or a full reset. The fixture builds the editor state from
 * a list of layouts, puts a model on it and attaches the spies last, so a test records only what
 * happens after its setup. The tests then change the state, the store or the simulated screens and
 * compare the recorded rows with what the model reports.
 */
#include "EditorFixture.h"

#include "Editor/LayoutListModel.h"

#include <QSignalSpy>

namespace {

// The model over the editor state, with every change signal it sends recorded.
class LayoutListModelTest : public EditorFixture
{
protected:
    // The state has to exist before the model, which is built on it, and the spies follow the
    // model they watch. Signals sent while the model is being built are therefore not in the
    // counts.
    LayoutListModel &model(const QList<Layout> &layouts)
    {
        editor(layouts);
        m_model = std::make_unique<LayoutListModel>(*state);
        resets = std::make_unique<QSignalSpy>(m_model.get(), &QAbstractItemModel::modelReset);
        changed = std::make_unique<QSignalSpy>(m_model.get(), &QAbstractItemModel::dataChanged);
        inserted = std::make_unique<QSignalSpy>(m_model.get(), &QAbstractItemModel::rowsInserted);
        removed = std::make_unique<QSignalSpy>(m_model.get(), &QAbstractItemModel::rowsRemoved);
        return *m_model;
    }

    // The rows named by the dataChanged signals so far, one entry per signal.
    QList<QPair<int, int>> changedRows() const
    {
        // Each pair is the first and last row of one signal, so {17, 17} means row 17 alone, and a
        // change of rows 2 to 4 would be {2, 4}.
        QList<QPair<int, int>> rows;
        for (const QList<QVariant> &args : *changed)
            rows.append({args[0].toModelIndex().row(), args[1].toModelIndex().row()});
        return rows;
    }

    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < m_model->rowCount(); ++r)
            out.append(m_model->index(r).data().toString());
        return out;
    }

    // Members are destroyed in reverse order: the spies go before the model, and the model before
    // the base fixture.
    std::unique_ptr<LayoutListModel> m_model;
    std::unique_ptr<QSignalSpy> resets, changed, inserted, removed;
};

} // namespace

TEST_F(LayoutListModelTest, ZoneDragWritesChangeOnlyTheirRowAndNeverReset)
{
    QList<Layout> library;
    for (int i = 0; i < 50; ++i)
        library.append(layout(QStringLiteral("L%1").arg(i), {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)}));
    LayoutListModel &m = model(library);
    const QUuid zone = library[17].zones[1].id;

    // Each position is worked out from the start, not from the previous one: the left edge goes
    // from 0.499 in the first write to 0.4 in the last.
    for (int i = 0; i < 100; ++i)
        state->mutateZone(17, zone, false, [&](Zone &z) { z.rect.moveLeft(0.5 - (i + 1) * 0.001); });

    EXPECT_EQ(resets->count(), 0);
    // The whole list is compared, so this fails if writes are merged into fewer signals, if one
    // write sends two, or if another row is named.
    EXPECT_EQ(changedRows(), (QList<QPair<int, int>>(100, {17, 17})));
    EXPECT_DOUBLE_EQ(m.layoutAt(17).zones[1].rect.left(), 0.5 - 100 * 0.001);
}

TEST_F(LayoutListModelTest, AddAndDeleteAreOneInsertionOrRemoval)
{
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B")), c = layout(QStringLiteral("C"));
    LayoutListModel &m = model({a, b, c});

    state->addLayout();
    ASSERT_EQ(inserted->count(), 1);
    // The arguments are parent, first row and last row. A, B and C fill rows 0 to 2, so the new
    // layout is row 3.
    EXPECT_EQ(inserted->first()[1].toInt(), 3);
    EXPECT_EQ(inserted->first()[2].toInt(), 3);

    state->deleteLayout(b.id);
    ASSERT_EQ(removed->count(), 1);
    EXPECT_EQ(removed->first()[1].toInt(), 1);
    EXPECT_EQ(removed->first()[2].toInt(), 1);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("Untitled Layout")}));

    // Undo puts the deleted layout back in the middle: one insertion again.
    state->performUndo();
    EXPECT_EQ(inserted->count(), 2);
    EXPECT_EQ(inserted->last()[1].toInt(), 1);
    EXPECT_EQ(resets->count(), 0);
    // Neighbouring rows shift when a layout comes or goes, but their data does not change, so no
    // row may be announced as changed.
    EXPECT_TRUE(changedRows().isEmpty());

    // Anything else is a reset that leaves the rows matching the store.
    store->setLayouts({c, a});
    EXPECT_EQ(resets->count(), 1);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("C"), QStringLiteral("A")}));
}

TEST_F(LayoutListModelTest, RowsCarryNameCountBindingsAndAccessibleTexts)
{
    PlatformScreen one, two;
    one.name = QStringLiteral("One");
    one.frame = one.visibleFrame = QRectF(0, 0, 1000, 800);
    one.primary = true;
    two.name = QStringLiteral("Two");
    two.frame = two.visibleFrame = QRectF(1000, 0, 1000, 800);
    sim.setScreens({one, two});
    displays->refresh();
    const QString first = *displays->screens()[0].displayUUID, second = *displays->screens()[1].displayUUID;
    // The name looks like markup to show that the roles pass it on unaltered. Two of the three
    // zones have empty rectangles and still count.
    const Layout a = layout(QStringLiteral("<b>A</b>"), {QRectF(0, 0, 1, 1), QRectF(), QRectF()}),
                 b = layout(QStringLiteral("B"));
    LayoutListModel &m = model({a, b});

    // The second display is bound first, yet the role lists {1, 2}: the numbers are sorted, and
    // they start at 1.
    store->bind(second, a.id);
    store->bind(first, a.id);
    const QModelIndex row = m.index(0);
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), a.name);
    EXPECT_EQ(row.data(Qt::AccessibleTextRole).toString(), a.name);
    EXPECT_EQ(row.data(LayoutListModel::ZoneCountRole).value<qsizetype>(), 3);
    EXPECT_EQ(row.data(LayoutListModel::BoundDisplaysRole).value<QList<int>>(), (QList<int>{1, 2}));
    EXPECT_EQ(row.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("3 zones, bound to displays 1, 2"));
    EXPECT_EQ(row.data(LayoutListModel::LayoutIDRole).toUuid(), a.id);

    // A binding change updates only the rows whose displays changed; so does a display going away.
    changed->clear();
    // The first display moves from A to B, so A keeps only display 2 and B gains display 1. Both
    // rows change, with one signal each.
    state->toggleBinding(first, b.id);
    EXPECT_EQ(changedRows(), (QList<QPair<int, int>>{{0, 0}, {1, 1}}));
    changed->clear();
    // Only A was still bound to the second screen. B keeps display 1 and must not be announced.
    sim.setScreens({one});
    displays->refresh();
    EXPECT_EQ(changedRows(), (QList<QPair<int, int>>{{0, 0}}));
    EXPECT_EQ(m.index(0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("3 zones"));
    EXPECT_EQ(m.index(1).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("0 zones, bound to display 1"));
    EXPECT_EQ(resets->count(), 0);
}
