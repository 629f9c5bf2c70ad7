/*
 * Has the picker's own style draw and measure each list row as a menu item. Both paint() and
 * sizeHint() go through menuRow(), so a row is measured with the same text, font and state it is
 * drawn with.
 */
#include "Settings/PickerRowDelegate.h"

#include "Localization/PlainText.h"

#include <QComboBox>
#include <QPainter>
#include <QStyleOptionMenuItem>

PickerRowDelegate::PickerRowDelegate(QComboBox *picker)
    : QStyledItemDelegate(picker)
    , m_picker(picker)
{ }

QStyleOptionMenuItem PickerRowDelegate::menuRow(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionMenuItem row;
    // Fills the option from the picker itself, so it must come first: the palette, state and
    // rectangle it sets are then replaced by the row's.
    row.initFrom(m_picker);
    row.palette = option.palette;
    // Starts from nothing so that the picker's own focus or hover does not show on its rows.
    row.state = QStyle::State_None;
    if (m_picker->window()->isActiveWindow())
        row.state |= QStyle::State_Active;
    // Both the view and the item must be enabled; otherwise the row also takes the palette's
    // disabled colours.
    if (option.state & QStyle::State_Enabled && index.flags() & Qt::ItemIsEnabled)
        row.state |= QStyle::State_Enabled;
    else
        row.palette.setCurrentColorGroup(QPalette::Disabled);
    if (option.state & QStyle::State_Selected)
        row.state |= QStyle::State_Selected;
    row.menuItemType = QStyleOptionMenuItem::Normal;
    row.checkType = QStyleOptionMenuItem::NotCheckable;
    // A name is shown as typed: an "&" in it is no shortcut mark.
    row.text = PlainText::mnemonicSafe(index.data(Qt::DisplayRole).toString());
    row.reservedShortcutWidth = 0;
    row.maxIconWidth = 0;
    row.rect = option.rect;
    row.menuRect = option.rect;
    row.font = m_picker->font();
    row.fontMetrics = QFontMetrics(row.font);
    return row;
}

void PickerRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QStyleOptionMenuItem row = menuRow(option, index);
    m_picker->style()->drawControl(QStyle::CE_MenuItem, &row, painter, m_picker);
}

QSize PickerRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QStyleOptionMenuItem row = menuRow(option, index);
    return m_picker->style()->sizeFromContents(QStyle::CT_MenuItem, &row, option.rect.size(), m_picker);
}
