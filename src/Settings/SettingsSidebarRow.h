#pragma once

#include "Settings/Symbols.h"

#include <QPointer>
#include <QRadioButton>

#include <optional>

class QVariantAnimation;

// A row of the settings sidebar: a section (with its symbol tile and, when something needs
// attention, a badge) or a search hit (title only). Checked means current; the rows of one list
// are exclusive.
class SettingsSidebarRow : public QRadioButton
{
    Q_OBJECT
public:
    SettingsSidebarRow(const QString &title, std::optional<Symbol> icon, QWidget *parent = nullptr);

    // Makes the row current or not; `animated` fades the selection look in over 300 ms.
    void setActive(bool active, bool animated);
    bool isSelectionAnimating() const { return !m_animation.isNull(); }

    QString badge() const { return m_badge; }
    void setBadge(const QString &badge);

    // Where the symbol tile is drawn, in the row's coordinates; empty for a row without a symbol.
    QRect iconTile() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont titleFont() const;

    std::optional<Symbol> m_icon;
    QString m_badge;
    bool m_hovering = false;
    qreal m_activeLevel = 0;
    QPointer<QVariantAnimation> m_animation;
};
