#pragma once

#include "Settings/DSCard.h"

class DSLabel;
class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QPushButton;

// The one shape of every sheet and alert: on the window's ground, 20 px in, a card with the brand
// mark at its top left and beside it a heading and a plain-text explanation; what the sheet asks
// for (a name field) goes under the words; its buttons, without icons, stand in a row under the
// card at the right.
class DSSheetCard : public DSCard
{
    Q_OBJECT
public:
    static constexpr int sheetWidth = 440;
    static constexpr int markSize = 56;
    static constexpr int buttonMinimumWidth = 88;

    // Lays the card out in `sheet` (the explanation hidden while empty).
    DSSheetCard(QDialog *sheet, const QString &heading, const QString &text);

    DSLabel *headingLabel() const { return m_heading; }
    DSLabel *textLabel() const { return m_text; }
    // Under the explanation, in the words' column.
    void addUnderWords(QWidget *widget);
    // The row of buttons under the card: stretch first, so the buttons keep to the right.
    QHBoxLayout *buttonRow() const { return m_buttons; }
    void addButton(QPushButton *button);
    // Fixes the sheet at its width and the height its content needs there.
    void fitSheet();

private:
    QDialog *m_sheet;
    QBoxLayout *m_root;
    QBoxLayout *m_words;
    DSLabel *m_heading;
    DSLabel *m_text;
    QHBoxLayout *m_buttons;
};
