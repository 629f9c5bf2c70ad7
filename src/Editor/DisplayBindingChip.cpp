/*
 * Draws a pill-shaped button from an index counted from 0, a name and an active flag, and tracks
 * hovering itself. The constructor and setState write those values and rebuild the help text;
 * sizeHint and paintEvent only read them. Those two walk the same row of padding, badge, gap, name
 * and optional check mark, so a change to one must be matched in the other. A click does not alter
 * the active look here: that takes a call of setState.
 */
#include "Editor/DisplayBindingChip.h"

#include "Localization/L10n.h"
#include "Localization/PlainText.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QPainter>

#include <algorithm>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 6;
constexpr int spacing = 6;
constexpr int badge = 16;
constexpr int checkWidth = 10;
constexpr qreal radius = 9;

QFont nameFont()
{
    return DS::systemFont(12, QFont::Medium);
}

// The display number: small print, no smaller than any text.
QFont numberFont()
{
    return DS::systemFont(DS::smallPrintPixels, QFont::Bold);
}

} // namespace

DisplayBindingChip::DisplayBindingChip(qsizetype index, QString name, bool isActive, QWidget *parent)
    : QAbstractButton(parent)
    , m_index(index)
    , m_name(std::move(name))
    , m_isActive(isActive)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshHelp();
}

void DisplayBindingChip::setState(qsizetype index, const QString &name, bool isActive)
{
    // Equal values return early, so repeated calls with the same state cost no new layout or
    // repaint.
    if (index == m_index && name == m_name && isActive == m_isActive)
        return;
    m_index = index;
    m_name = name;
    m_isActive = isActive;
    refreshHelp();
    // The name and the check mark both change the width, so the parent layout has to ask for
    // sizeHint again; update() alone would repaint at the old size.
    updateGeometry();
    update();
}

QString DisplayBindingChip::helpText() const
{
    const QString number = QString::number(m_index + 1);
    if (m_isActive)
        return L10n::text("Unbind from display %1").arg(number);
    // Both places are filled in one pass, so a name that itself contains "%1" is not substituted
    // again.
    return L10n::text("Bind to display %1 (%2)").arg(number, m_name);
}

void DisplayBindingChip::refreshHelp()
{
    const QString help = helpText();
    setToolTip(PlainText::toolTip(help));
    setAccessibleName(help);
}

QSize DisplayBindingChip::sizeHint() const
{
    const QFontMetrics metrics(nameFont());
    // A name 60 pixels wide gives 10 + 16 + 6 + 60 + 10 = 102; the check mark adds 6 + 10, making
    // 118.
    int width = horizontalPadding + badge + spacing + metrics.horizontalAdvance(m_name) + horizontalPadding;
    if (m_isActive)
        width += spacing + checkWidth;
    const int height = verticalPadding + std::max(badge, metrics.height()) + verticalPadding;
    return QSize(width, height);
}

void DisplayBindingChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QRectF bounds = rect();
    const DS::Shape shape = DS::Shape::rounded(radius);

    p.setPen(Qt::NoPen);
    const QColor ground = DS::windowBackground(pal);
    // Hovering is still recorded while the chip is disabled, but only an enabled one shows it.
    const bool hovered = m_isHovering && isEnabled();
    if (m_isActive) {
        const QColor rest = DS::over(DS::accent(pal, 0.12), ground);
        p.setBrush(isDown() ? DS::pressedFill(rest, pal) : (hovered ? DS::hoverFill(rest, pal) : rest));
        p.drawPath(shape.path(bounds));
        DS::strokeBorder(p, bounds, shape, 1, DS::accent(pal, 0.55));
    } else {
        const QColor rest = DS::over(DS::primary(pal, 0.04), ground);
        p.setBrush(isDown() ? DS::pressedFill(rest, pal) : (hovered ? DS::hoverFill(rest, pal) : rest));
        p.drawPath(shape.path(bounds));
        DS::strokeBorder(p, bounds, shape, 0.8, DS::primary(pal, 0.1));
    }

    qreal x = horizontalPadding;
    const qreal midY = bounds.height() / 2;
    const QRectF circle(x, midY - badge / 2.0, badge, badge);
    p.setBrush(m_isActive ? DS::accentFill(pal)
                          : DS::fillUnderWhiteText(DS::over(DS::secondary(pal), DS::controlBackground(pal))));
    p.drawEllipse(circle);
    p.setPen(Qt::white);
    p.setFont(numberFont());
    p.drawText(circle, Qt::AlignCenter, QString::number(m_index + 1));
    x += badge + spacing;

    const QFontMetrics metrics(nameFont());
    const int nameWidth = metrics.horizontalAdvance(m_name);
    p.setFont(nameFont());
    p.setPen(DS::primary(pal));
    p.drawText(QRectF(x, 0, nameWidth, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_name);
    x += nameWidth;

    if (m_isActive) {
        x += spacing;
        QPainterPath check;
        // The stroke runs from x + 1 to x + 9, inside the 10 pixels that sizeHint reserved.
        check.moveTo(x + 1, midY);
        check.lineTo(x + 4, midY + 3);
        check.lineTo(x + checkWidth - 1, midY - 3.5);
        QPen pen(DS::accent(pal), 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        // The badge's brush is still set at this point and would fill the open path as if it were
        // closed.
        p.setBrush(Qt::NoBrush);
        p.drawPath(check);
    }
    DSFocusRing::paint(p, bounds, shape, *this);
}

void DisplayBindingChip::enterEvent(QEnterEvent *event)
{
    m_isHovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DisplayBindingChip::leaveEvent(QEvent *event)
{
    m_isHovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}
