#pragma once

#include "Settings/Symbols.h"

#include <QAbstractButton>

// The small symbol buttons of the layout list: the round accent "New layout" button of its
// header and the square buttons of its footer. The help text is the tooltip and the accessible
// name, since the button shows no text.
class SidebarButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look {
        newLayout, // 22 × 22 accent circle, white symbol
        footer, // 26 × 24 rounded square, secondary symbol
    };

    SidebarButton(Symbol symbol, Look look, const QString &help, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Symbol m_symbol;
    Look m_look;
};
