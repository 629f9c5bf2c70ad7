#pragma once

#include <QStyledItemDelegate>

class QComboBox;

// Draws the rows of a picker whose list scrolls (a list of thousands of entries shows as a list
// of a few rows, not as a menu sized to them all) as the program's menu rows, so that it reads as
// every other picker's list: the same row height, padding and chosen-row fill in both looks.
class PickerRowDelegate : public QStyledItemDelegate
{
public:
    explicit PickerRowDelegate(QComboBox *picker);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QStyleOptionMenuItem menuRow(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QComboBox *m_picker;
};
