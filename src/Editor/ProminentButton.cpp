#include "Editor/ProminentButton.h"

#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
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
    paint(p, *this);
}

void ProminentButton::paint(QPainter &p, const QPushButton &button)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = button.palette();
    const QRect rect = button.rect();
    const bool isEnabled = button.isEnabled();
    const int width = rect.width();
    const int height = rect.height();
    const DS::Shape shape = DS::Shape::rounded(7);
    const QRectF bounds = QRectF(rect).adjusted(1, 1, -1, -1);
    QColor fill = DS::accentFill(pal);
    // Deeper while hovered and pressed: white words only gain on a darker fill.
    if (button.isDown())
        fill = DS::stepped(fill, Qt::black, DS::pressStep);
    else if (button.underMouse() && isEnabled)
        fill = DS::stepped(fill, Qt::black, DS::hoverStep + 0.05);
    if (!isEnabled)
        fill = DS::withOpacity(fill, 0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape.path(bounds));

    // A toolkit button's text may carry a mnemonic; the look shows no underline.
    QString text = button.text();
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    const QFontMetrics metrics(button.font());
    const QSize iconSize = button.icon().isNull() ? QSize() : button.iconSize();
    const int gap = button.icon().isNull() ? 0 : 6;
    const int contentWidth = iconSize.width() + gap + metrics.horizontalAdvance(text);
    qreal x = (width - contentWidth) / 2.0;
    if (!button.icon().isNull()) {
        const QRectF iconRect(x, (height - iconSize.height()) / 2.0, iconSize.width(), iconSize.height());
        button.icon().paint(&p, iconRect.toRect());
        x += iconSize.width() + gap;
    }
    p.setPen(Qt::white);
    p.drawText(QRectF(x, 0, width - x, height), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    DSFocusRing::paint(p, bounds, shape, button);
}
