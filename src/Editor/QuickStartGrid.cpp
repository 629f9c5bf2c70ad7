/*
 * Arranges a set of starter tiles in equal columns and turns a click on one into a new layout in
 * the editor state. The tiles are made once, in the constructor; each resize only places them
 * again. The height promised to the parent layout and the placing share the same column and row
 * arithmetic, so change them together or rows may be cut off.
 */
#include "Editor/QuickStartGrid.h"

#include "Editor/LayoutEditorState.h"
#include "Editor/QuickStartTile.h"
#include "Models/LayoutTemplates.h"

#include <algorithm>

QuickStartGrid::QuickStartGrid(LayoutEditorState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("quickStartGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const QList<LayoutTemplates::Starter> starters = LayoutTemplates::starters();
    for (qsizetype i = 0; i < starters.size(); ++i) {
        auto *tile = new QuickStartTile(starters[i].name, starters[i].zones, this);
        m_tiles.append(tile);
        connect(tile, &QAbstractButton::clicked, this, [this, i] {
            const QList<LayoutTemplates::Starter> fresh = LayoutTemplates::starters();
            if (i < fresh.size())
                m_state.createLayoutFromStarter(fresh[i].name, fresh[i].zones);
        });
    }
}

QuickStartGrid::Columns QuickStartGrid::columnsFor(int width)
{
    const int room = std::min(width, maxWidth);
    // The added gap makes up for the last column having none: 600 px gives 612 / 152 = 4 columns
    // of 141, and 400 gives 2 of 194, held to 180. Under 140 px one column of 140 remains, wider
    // than the room.
    const int count = std::max(1, (room + gap) / (minColumn + gap));
    const int columnWidth = std::clamp((room - gap * (count - 1)) / count, minColumn, maxColumn);
    return Columns{count, columnWidth};
}

int QuickStartGrid::rowHeight() const
{
    return m_tiles.isEmpty() ? 0 : m_tiles.first()->sizeHint().height();
}

int QuickStartGrid::heightForWidth(int width) const
{
    const Columns columns = columnsFor(width);
    // Rounded up: 5 tiles in 4 columns take (5 + 3) / 4 = 2 rows.
    const int rows = int((m_tiles.size() + columns.count - 1) / columns.count);
    return rows * rowHeight() + std::max(0, rows - 1) * gap;
}

QSize QuickStartGrid::sizeHint() const
{
    return QSize(maxWidth, heightForWidth(maxWidth));
}

QSize QuickStartGrid::minimumSizeHint() const
{
    return QSize(minColumn, heightForWidth(minColumn));
}

void QuickStartGrid::resizeEvent(QResizeEvent *)
{
    placeTiles();
}

void QuickStartGrid::placeTiles()
{
    const Columns columns = columnsFor(width());
    const int used = columns.count * columns.width + (columns.count - 1) * gap;
    // At 400 px two columns use 372, leaving 14 on the left.
    const int left = std::max(0, (width() - used) / 2);
    const int height = rowHeight();
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const int row = int(i / columns.count), column = int(i % columns.count);
        m_tiles[i]->setGeometry(left + column * (columns.width + gap), row * (height + gap), columns.width, height);
    }
}
