/*
 * Holds a row of checkable buttons and paints the track and the pill beneath them. m_current is
 * the chosen index and changes at once, while m_selection is where the pill is drawn and trails
 * behind during a slide. Clicks and arrow keys go through choose(), which animates and emits
 * activated(); code uses setCurrentIndex(), which jumps and stays silent. segmentRect() places
 * both the buttons and the pill, so they line up.
 */
#include "Settings/DSSegmented.h"

#include "Settings/DSAnimation.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int trackInset = 2;

// One segment: its text only; the track and the pill are the control's.
class Segment : public QAbstractButton
{
public:
    Segment(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        // Exclusive among buttons with the same parent, so the segments must stay direct children
        // of one control.
        setAutoExclusive(true);
        setFocusPolicy(Qt::StrongFocus);
        setFont(DS::systemFont(12, QFont::Medium));
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 24, metrics.height() + 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = isChecked() ? DS::primary(palette()) : DS::primary(palette(), 0.70);
        if (!isEnabled())
            color = DS::tertiary(palette());
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        // The ring goes round the whole track: the keyboard's segment is the chosen one, which the
        // pill shows, and a ring round one segment would lie over its neighbours.
        if (const QWidget *track = parentWidget())
            DSFocusRing::paint(painter, QRectF(track->rect()).translated(-QPointF(pos())), DS::Shape::capsule(), *this);
    }
};

} // namespace

DSSegmented::DSSegmented(const QStringList &titles, QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (int i = 0; i < titles.size(); ++i) {
        auto *segment = new Segment(titles.at(i), this);
        m_segments.append(segment);
        connect(segment, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        // Qt's arrow-key walk through an exclusive group moves the check without a click.
        connect(segment, &QAbstractButton::toggled, this, [this, i](bool on) {
            if (on && i != m_current)
                choose(i);
        });
    }
    if (!m_segments.isEmpty())
        setCurrentIndex(0);
}

QAbstractButton *DSSegmented::segment(int index) const
{
    return index >= 0 && index < m_segments.size() ? m_segments.at(index) : nullptr;
}

void DSSegmented::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_segments.size())
        return;
    // A slide still running would overwrite m_selection at its next step and pull the pill away
    // from the new place.
    if (m_animation)
        m_animation->stop();
    m_current = index;
    m_selection = index;
    // Without the block, checking the button would send toggled back into this object.
    const QSignalBlocker blocker(m_segments.at(index));
    m_segments.at(index)->setChecked(true);
    followChoiceInTabChain();
    update();
}

void DSSegmented::followChoiceInTabChain()
{
    // Tab comes to the chosen segment, as arrow keys then move on from there; the others are
    // reached by the arrows or the pointer.
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setFocusPolicy(i == m_current ? Qt::StrongFocus : Qt::ClickFocus);
}

void DSSegmented::choose(int index)
{
    // One mouse click can arrive twice, first as toggled and then as clicked. The second finds the
    // index already current and stops here, so activated() is emitted once.
    if (index == m_current)
        return;
    m_current = index;
    {
        const QSignalBlocker blocker(m_segments.at(index));
        m_segments.at(index)->setChecked(true);
    }
    followChoiceInTabChain();
    if (m_animation)
        m_animation->stop();
    // Starts from where the pill is now, not from the old index: a slide from 0 to 2 interrupted
    // at 1.3 runs on from 1.3 without a jump.
    m_animation = DSAnimation::run(this, m_selection, index, 250, DSAnimation::spring(), [this](double value) {
        m_selection = value;
        update();
    });
    Q_EMIT activated(index);
}

QSize DSSegmented::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QAbstractButton *segment : m_segments) {
        width = qMax(width, segment->sizeHint().width());
        height = qMax(height, segment->sizeHint().height());
    }
    // Room for equal segments as wide as the widest: hints of 60, 80 and 70 give 3 * 80 + 4 = 244.
    return QSize(width * int(m_segments.size()) + 2 * trackInset, height + 2 * trackInset);
}

QRectF DSSegmented::segmentRect(qreal index) const
{
    // Equal widths where every title fits, else widths in proportion to the titles.
    const qreal inner = width() - 2 * trackInset;
    const int n = int(m_segments.size());
    // Without segments there is nothing to divide the width by.
    if (n == 0)
        return QRectF(trackInset, trackInset, inner, height() - 2 * trackInset);
    QList<qreal> widths(n, inner / n);
    qreal hinted = 0;
    bool fits = true;
    for (int i = 0; i < n; ++i) {
        const qreal hint = m_segments.at(i)->sizeHint().width();
        hinted += hint;
        fits = fits && hint <= inner / n;
    }
    // With 200 px inside and hints of 100 and 150, equal shares of 100 are too narrow for the
    // second. The widths become 200 * 100 / 250 = 80 and 200 * 150 / 250 = 120.
    if (!fits && hinted > 0) {
        for (int i = 0; i < n; ++i)
            widths[i] = inner * m_segments.at(i)->sizeHint().width() / hinted;
    }
    auto rectAt = [&](int i) {
        qreal left = trackInset;
        for (int k = 0; k < i; ++k)
            left += widths.at(k);
        return QRectF(left, trackInset, widths.at(i), height() - 2 * trackInset);
    };
    // A fractional index blends two neighbours: 1.25 lies a quarter of the way from segment 1 to
    // segment 2, in both position and width. The bounds hold the pill on the first or last segment
    // if the animation overshoots, so -0.1 gives segment 0 exactly.
    const int lower = qBound(0, int(std::floor(index)), n - 1);
    const int upper = qBound(0, lower + 1, n - 1);
    const qreal t = qBound<qreal>(0, index - lower, 1);
    const QRectF a = rectAt(lower);
    const QRectF b = rectAt(upper);
    return QRectF(a.left() + (b.left() - a.left()) * t, a.top(), a.width() + (b.width() - a.width()) * t, a.height());
}

void DSSegmented::resizeEvent(QResizeEvent *)
{
    // There is no layout here; the buttons are placed by hand and rounded to whole pixels, while
    // the pill keeps its fractional position.
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setGeometry(segmentRect(i).toRect());
}

void DSSegmented::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &p = palette();
    painter.fillPath(DS::Shape::capsule().path(rect()), DS::primary(p, 0.07));
    // The index stays at -1 when there are no titles, and then just the track is drawn.
    if (m_current < 0)
        return;
    const QRectF pill = segmentRect(m_selection);
    // The shadow, half a pixel lower, goes down before the pill. The titles appear on top of both
    // because child widgets are painted after their parent.
    painter.fillPath(DS::Shape::capsule().path(pill.translated(0, 0.5)), QColor(0, 0, 0, DS::isDark(p) ? 60 : 22));
    painter.fillPath(DS::Shape::capsule().path(pill), DS::isDark(p) ? DS::primary(p, 0.18) : DS::controlBackground(p));
}
