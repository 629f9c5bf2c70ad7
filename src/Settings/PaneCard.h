#pragma once

#include "Settings/DSCard.h"
#include "Settings/Symbols.h"

class QHBoxLayout;

// The card every settings pane is made of: a section header with an icon and a title, a rule
// under it, then the rows with a rule between two rows. Each row carries its search anchor.
class PaneCard : public DSCard
{
    Q_OBJECT
public:
    PaneCard(Symbol icon, const QString &title, QWidget *parent = nullptr);

    // Adds `row` below the last one and marks it with `anchor` (none when empty).
    void addRow(QWidget *row, const QString &anchor = {});

    // A trailing control box: the widgets side by side, vertically centred, `spacing` apart.
    static QWidget *controlBox(std::initializer_list<QWidget *> widgets, int spacing = 10);
    // A value pill in a box at least 48 wide, kept at its trailing edge.
    static QWidget *pillBox(QWidget *pill);

private:
    int m_rows = 0;
};
