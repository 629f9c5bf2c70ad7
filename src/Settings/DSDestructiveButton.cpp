#include "Settings/DSDestructiveButton.h"

#include "Settings/DesignSystem.h"

#include <QEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// The corners of the design style's buttons.
constexpr qreal cornerRadius = 6;
constexpr int symbolPixels = 14;

} // namespace

DSDestructiveButton::DSDestructiveButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    // Painted again as the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
    followLook();
}

void DSDestructiveButton::setSymbol(Symbol symbol)
{
    m_symbol = symbol;
    setIcon(symbolIn(DS::destructive(palette())));
}

QIcon DSDestructiveButton::symbolIn(const QColor &color) const
{
    if (!m_symbol)
        return QIcon();
    return QIcon(Symbols::pixmap(*m_symbol, color, symbolPixels, devicePixelRatioF()));
}

void DSDestructiveButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followLook();
}

void DSDestructiveButton::followLook()
{
    // Setting the palette raises a palette change of its own, which finds nothing to do.
    if (m_following)
        return;
    const QColor words = DS::destructive(palette());
    if (m_symbol)
        setIcon(symbolIn(words));
    if (palette().color(QPalette::ButtonText) == words)
        return;
    QPalette pal = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::ButtonText, words);
    const QScopedValueRollback following(m_following, true);
    setPalette(pal);
}

void DSDestructiveButton::paintEvent(QPaintEvent *event)
{
    if (!isEnabled() || !(isDown() || underMouse())) {
        QPushButton::paintEvent(event);
        return;
    }
    // The grey steps of a hovered or pressed button would take the red words below 4.5:1; the
    // red itself as the fill says what a click does.
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = DS::destructive(palette());
    if (isDown())
        fill = DS::mix(fill, DS::onDestructive(palette()), 0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(DS::Shape::rounded(cornerRadius).path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    QStyleOptionButton option;
    initStyleOption(&option);
    option.palette.setColor(QPalette::ButtonText, DS::onDestructive(palette()));
    if (m_symbol)
        option.icon = symbolIn(DS::onDestructive(palette()));
    option.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}
