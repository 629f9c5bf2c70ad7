#pragma once

#include "Settings/Symbols.h"

#include <QToolButton>

// One square icon button of the detail header: the symbol in a 32 × 28 glass tile, dimmed while
// disabled, with its help text as tool tip. With a menu it opens the menu on press and draws no
// indicator.
class HeaderIconButton : public QToolButton
{
    Q_OBJECT
public:
    HeaderIconButton(Symbol symbol, const QString &help, const QString &accessibleName, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(32, 28); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Symbol m_symbol;
};
