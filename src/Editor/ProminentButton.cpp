#include "Editor/ProminentButton.h"

#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QEvent>
#include <QPainter>
#include <QScopedValueRollback>

ProminentButton::ProminentButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    // Painted again as the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
    followAccent();
}

void ProminentButton::followAccent()
{
    // Setting the palette raises a palette change at once, which lands here again. It usually
    // finds nothing to do, but an accent that never compares equal to itself (a colour whose
    // components are not numbers) would recurse until the stack ran out; so the change this
    // call makes itself is never followed.
    if (m_followingAccent)
        return;
    const QColor accent = DS::accentFill(palette());
    if (palette().color(QPalette::Button) == accent && palette().color(QPalette::ButtonText) == Qt::white)
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::Button, accent);
    pal.setColor(QPalette::ButtonText, Qt::white);
    const QScopedValueRollback following(m_followingAccent, true);
    setPalette(pal);
}

void ProminentButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followAccent();
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const DS::Shape shape = DS::Shape::rounded(7);
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = DS::accentFill(pal);
    // Deeper while hovered and pressed: white words only gain on a darker fill.
    if (isDown())
        fill = DS::stepped(fill, Qt::black, DS::pressStep);
    else if (underMouse() && isEnabled())
        fill = DS::stepped(fill, Qt::black, DS::hoverStep + 0.05);
    if (!isEnabled())
        fill = DS::withOpacity(fill, 0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape.path(bounds));

    const QFontMetrics metrics(font());
    const QSize iconSize = icon().isNull() ? QSize() : this->iconSize();
    const int gap = icon().isNull() ? 0 : 6;
    const int contentWidth = iconSize.width() + gap + metrics.horizontalAdvance(text());
    qreal x = (width() - contentWidth) / 2.0;
    if (!icon().isNull()) {
        const QRectF iconRect(x, (height() - iconSize.height()) / 2.0, iconSize.width(), iconSize.height());
        icon().paint(&p, iconRect.toRect());
        x += iconSize.width() + gap;
    }
    p.setPen(Qt::white);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    DSFocusRing::paint(p, bounds, shape, *this);
}
