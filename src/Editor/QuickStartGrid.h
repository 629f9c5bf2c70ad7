#pragma once

#include <QList>
#include <QWidget>

class LayoutEditorState;
class QuickStartTile;

// The empty state's tiles, one per starter in starter order, in as many columns of 140 to 180
// px as the width takes (12 px apart, rows 12 apart), at most 600 px wide and centred. A tile creates a new layout from its starter, read afresh at the press.
class QuickStartGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minColumn = 140;
    static constexpr int maxColumn = 180;
    static constexpr int gap = 12;
    static constexpr int maxWidth = 600;

    explicit QuickStartGrid(LayoutEditorState &state, QWidget *parent = nullptr);

    const QList<QuickStartTile *> &tiles() const { return m_tiles; }

    // How many columns of what width fit into `width`.
    struct Columns
    {
        int count = 1;
        int width = minColumn;
    };
    static Columns columnsFor(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeTiles();
    int rowHeight() const;

    LayoutEditorState &m_state;
    QList<QuickStartTile *> m_tiles;
};
