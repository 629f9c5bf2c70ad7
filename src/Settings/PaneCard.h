#pragma once

#include "Settings/DSCard.h"
#include "Settings/Symbols.h"

#include <QHash>

#include <optional>

class DSSectionHeader;
class QVBoxLayout;

// The one card every settings page is made of: its content 16 px inside the card's edge, a
// heading (an accent icon tile, the title and, when given, a line that says what the card is
// for), a rule under it, then the rows with a rule between two rows. Each row carries its search
// anchor. A card without a heading starts with its first row (a status the row says itself, or a
// heading of the caller's own, such as a group that folds).
class PaneCard : public DSCard
{
    Q_OBJECT
public:
    static constexpr int inset = 16;

    PaneCard(Symbol icon, const QString &title, const std::optional<QString> &subtitle = std::nullopt,
        QWidget *parent = nullptr);
    explicit PaneCard(QWidget *parent = nullptr);

    // Null on a card without a heading.
    DSSectionHeader *header() const { return m_header; }

    // Adds `row` below the last one and marks it with `anchor` (none when empty).
    void addRow(QWidget *row, const QString &anchor = {});

    // A page made of these cards: the cards one below the other, 24 apart, from the page's top.
    static QVBoxLayout *pageColumn(QWidget *page);
    // A page of one card (a list and its actions): the card at the top of `page`'s column, the
    // room the page has beyond it below.
    static PaneCard *onlyCardOf(
        QWidget *page, Symbol icon, const QString &title, const std::optional<QString> &subtitle);

    // A trailing control box: the widgets side by side, vertically centred, `spacing` apart.
    static QWidget *controlBox(std::initializer_list<QWidget *> widgets, int spacing = 10);
    // A value pill in a box at least 48 wide, kept at its trailing edge.
    static QWidget *pillBox(QWidget *pill);
    // A row of buttons at its leading edge, `spacing` apart; the rest of the line stays empty.
    static QWidget *buttonRow(std::initializer_list<QWidget *> buttons, int spacing = 8);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DSSectionHeader *m_header = nullptr;
    int m_rows = 0;
    QHash<QWidget *, QWidget *> m_rules; // a row and the rule above it
};
