/*
 * Paints one line of text on a rounded, bordered fill. The colours are worked out at each paint
 * from the palette, the enabled state and the prominence, so the setters just store a value and
 * ask for a repaint. A new text also changes the size hint, hence the extra updateGeometry() in
 * setText().
 */
#include "Settings/DSPill.h"

#include "Settings/DesignSystem.h"

#include <QFontMetrics>
#include <QPainter>

DSPill::DSPill(const QString &text, bool prominent, QWidget *parent)
    : QWidget(parent)
    , m_prominent(prominent)
{
    setFont(DS::monoSmall());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

void DSPill::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void DSPill::setProminent(bool prominent)
{
    m_prominent = prominent;
    update();
}

QColor DSPill::textColor() const
{
    if (!isEnabled())
        return DS::tertiary(palette());
    return m_prominent ? QColor(Qt::white) : DS::primary(palette(), 0.85);
}

QColor DSPill::fillColor() const
{
    if (!isEnabled())
        return DS::primary(palette(), 0.04);
    return m_prominent ? DS::accentFill(palette()) : DS::primary(palette(), 0.08);
}

QColor DSPill::borderColor() const
{
    return DS::primary(palette(), m_prominent && isEnabled() ? 0.0 : 0.10);
}

QSize DSPill::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The 16 and 6 are twice the 8 and 3 px insets in paintEvent() and must change with them: text
    // 40 wide and 14 high gives 56 by 20.
    return QSize(metrics.horizontalAdvance(m_text) + 16, metrics.height() + 6);
}

void DSPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DS::Shape shape = DS::Shape::rounded(6);
    painter.fillPath(shape.path(rect()), fillColor());
    DS::strokeBorder(painter, rect(), shape, 1.0, borderColor());
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(rect().adjusted(8, 3, -8, -3), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
