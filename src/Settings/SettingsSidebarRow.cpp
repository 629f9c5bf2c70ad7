/*
 * Paints a sidebar row by hand over a radio button, which supplies checking, clicking and
 * exclusivity. The selection lives in two values: the checked flag flips at once and sets the
 * title's weight and the symbol's colour, while m_activeLevel runs between 0 and 1 and drives the
 * fills behind them. setActive sets both, the level either directly or through an animation that
 * asks for a repaint at each step. sizeHint and paintEvent reckon with the same insets, tile and
 * badge sizes, so a change to the layout concerns both.
 */
#include "Settings/SettingsSidebarRow.h"

#include "Settings/DSAnimation.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int outerInset = 10;
constexpr int innerInset = 10;
constexpr int tileSize = 24;
// Every symbol's drawing spans this many pixels on its longer side, whatever margin its image
// leaves, so the column of symbols reads as one size.
constexpr int symbolSize = 14;
constexpr int spacing = 11;
constexpr int badgeSize = 16;
constexpr int selectionMilliseconds = 300;

// Blends each channel in a straight line, alpha included: t = 0 gives `from`, t = 1 gives `to`,
// and alphas 0.06 and 0.10 at t = 0.5 give 0.08. Keep t within 0 to 1, or channels may leave the
// range fromRgbF accepts.
QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
        from.greenF() + (to.greenF() - from.greenF()) * t, from.blueF() + (to.blueF() - from.blueF()) * t,
        from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

} // namespace

SettingsSidebarRow::SettingsSidebarRow(const QString &title, std::optional<Symbol> icon, QWidget *parent)
    : QRadioButton(title, parent)
    , m_icon(icon)
{
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

QFont SettingsSidebarRow::titleFont() const
{
    return DS::systemFont(13, isChecked() ? QFont::DemiBold : QFont::Medium);
}

void SettingsSidebarRow::setActive(bool active, bool animated)
{
    // Qt does not let the checked button of an exclusive set be unchecked directly. For the
    // current row, false takes effect only once a sibling is checked, so the caller must also
    // activate the new row; the order does not matter.
    setChecked(active);
    const qreal target = active ? 1.0 : 0.0;
    // Stopping leaves m_activeLevel where it was, so a fade interrupted at 0.6 continues from 0.6
    // instead of jumping.
    if (m_animation)
        m_animation->stop();
    // qFuzzyCompare is relative and useless against 0, hence the shift by 1: levels 0 and 0 are
    // compared as 1 and 1.
    if (!animated || qFuzzyCompare(m_activeLevel + 1, target + 1)) {
        m_activeLevel = target;
        update();
        return;
    }
    m_animation = DSAnimation::run(
        this, m_activeLevel, target, selectionMilliseconds, QEasingCurve(QEasingCurve::OutCubic), [this](double level) {
            m_activeLevel = level;
            update();
        });
}

void SettingsSidebarRow::setBadge(const QString &badge)
{
    if (m_badge == badge)
        return;
    m_badge = badge;
    update();
}

QRect SettingsSidebarRow::iconTile() const
{
    if (!m_icon)
        return {};
    // In a row 38 pixels high the centre is at 19, so the tile starts at y = 19 - 12 = 7 and x =
    // 10 + 10 = 20.
    const QRectF body = QRectF(rect()).adjusted(outerInset, 0, -outerInset, 0);
    return QRectF(body.left() + innerInset, body.center().y() - tileSize / 2.0, tileSize, tileSize).toRect();
}

QSize SettingsSidebarRow::sizeHint() const
{
    const int vertical = m_icon ? 7 : 6;
    // Measured in the heavier weight of a checked row, so that selecting a row does not change the
    // size it asks for.
    const QFontMetrics metrics(DS::systemFont(13, QFont::DemiBold));
    const int content = m_icon ? qMax(tileSize, metrics.height()) : metrics.height();
    // With a symbol this comes to the text plus 40 + 24 + 11 = 75 pixels; a badge adds 11 + 16 =
    // 27.
    int width = 2 * (outerInset + innerInset) + metrics.horizontalAdvance(text());
    if (m_icon)
        width += tileSize + spacing;
    if (!m_badge.isEmpty())
        width += spacing + badgeSize;
    return QSize(width, content + 2 * vertical);
}

QSize SettingsSidebarRow::minimumSizeHint() const
{
    // A minimum width of 0 lets a long title shrink to the sidebar's fixed width, where paintEvent
    // elides it.
    return QSize(0, sizeHint().height());
}

bool SettingsSidebarRow::hitButton(const QPoint &pos) const
{
    // A plain radio button takes clicks only on its indicator and label; here the whole row
    // counts.
    return rect().contains(pos);
}

void SettingsSidebarRow::focusInEvent(QFocusEvent *event)
{
    // Qt's exclusive buttons drop all but the focused one from the Tab chain; every row stays a
    // Tab stop here, so the keyboard reaches each section directly.
    QWidget::focusInEvent(event);
}

void SettingsSidebarRow::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QRadioButton::enterEvent(event);
}

void SettingsSidebarRow::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QRadioButton::leaveEvent(event);
}

void SettingsSidebarRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &p = palette();
    const QRectF body = QRectF(rect()).adjusted(outerInset, 0, -outerInset, 0);

    // Selection, or under the pointer a faint wash over the whole row, the tile's too, so the
    // row shows where a click lands.
    QColor background = DS::accent(p, 0.10 * m_activeLevel);
    // The blend ends at accent 0.10, the very fill of a selected row, so reaching level 1 under
    // the pointer shows no jump.
    if (m_hovering && m_activeLevel < 1)
        background = mix(DS::primary(p, 0.06), DS::accent(p, 0.10), m_activeLevel);
    painter.fillPath(DS::Shape::rounded(9).path(body), background);

    qreal x = body.left() + innerInset;
    const qreal centreY = body.center().y();
    if (m_icon) {
        const QRectF tile = iconTile();
        const QColor idle = m_hovering ? DS::primary(p, 0.06) : DS::primary(p, 0);
        painter.fillPath(DS::Shape::rounded(7).path(tile), mix(idle, DS::accent(p, 0.18), m_activeLevel));
        const QColor symbolColor = isChecked() ? DS::accent(p) : DS::primary(p, 0.65);
        const QPixmap symbol = Symbols::fitted(*m_icon, symbolColor, symbolSize, devicePixelRatioF());
        painter.drawPixmap(QPointF(tile.center().x() - symbolSize / 2.0, tile.center().y() - symbolSize / 2.0), symbol);
        x += tileSize + spacing;
    }

    // The badge takes its room from the title's right end. In a 230 pixel row with a symbol, the
    // title starts at 55 and ends at 210, or at 210 - 27 = 183 beside a badge.
    qreal right = body.right() - innerInset;
    if (!m_badge.isEmpty()) {
        const QRectF circle(right - badgeSize, centreY - badgeSize / 2.0, badgeSize, badgeSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::fillUnderWhiteText(DS::orange(p)));
        painter.drawEllipse(circle);
        painter.setPen(Qt::white);
        painter.setFont(DS::systemFont(DS::smallPrintPixels, QFont::Bold));
        painter.drawText(circle, Qt::AlignCenter, m_badge);
        right -= badgeSize + spacing;
    }

    painter.setFont(titleFont());
    painter.setPen(isChecked() ? DS::primary(p) : DS::primary(p, 0.78));
    // A very narrow row can put `right` left of `x`; the width then stays at 0 instead of going
    // negative.
    const QRectF titleRect(x, body.top(), qMax<qreal>(0, right - x), body.height());
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
        QFontMetrics(titleFont()).elidedText(text(), Qt::ElideRight, int(titleRect.width())));

    // Painted last, so no fill covers the ring.
    DSFocusRing::paint(painter, body, DS::Shape::rounded(9), *this);
}
