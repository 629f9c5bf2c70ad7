/*
 * Draws a folding heading as a button made of child widgets: the section heading, the count and a
 * chevron. The button paints nothing but its focus ring, and the children let mouse events through
 * so that clicks reach it. setExpanded() changes only the look and the accessible description;
 * whoever listens to clicked() decides what folds.
 */
#include "Hotkeys/ShortcutGroupHeader.h"

#include "Localization/L10n.h"
#include "Settings/DSAnimation.h"
#include "Settings/DSLabel.h"
#include "Settings/DSSectionHeader.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int chevronMilliseconds = 180;

QString hint(bool expanded)
{
    return expanded ? L10n::text("Expanded. Activate to collapse.") : L10n::text("Collapsed. Activate to expand.");
}

} // namespace

// "chevron.right", turned by `angle` degrees about its centre.
class ShortcutChevron : public QWidget
{
public:
    explicit ShortcutChevron(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(12, 12);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setAngle(qreal angle)
    {
        m_angle = angle;
        update();
    }
    qreal angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Rotation works about the painter's origin, so the centre is moved there and back again.
        // At 90 degrees the right-pointing chevron points down, since y grows downwards.
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_angle);
        painter.translate(-width() / 2.0, -height() / 2.0);
        painter.drawPixmap(
            0, 0, Symbols::pixmap(Symbol::ChevronRight, DS::secondary(palette()), 12, devicePixelRatioF()));
    }

private:
    qreal m_angle = 0;
};

ShortcutGroupHeader::ShortcutGroupHeader(
    const ShortcutsView::Group &group, qsizetype rowCount, bool expanded, QWidget *parent)
    : QAbstractButton(parent)
    , m_chevron(new ShortcutChevron(this))
{
    setAccessibleName(group.title);
    setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *heading = new DSSectionHeader(group.icon, group.title, std::nullopt, this);
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(heading);
    row->addStretch(1);
    QFont countFont = DS::systemFont(11, QFont::Medium);
    auto *count = new DSLabel(QString::number(rowCount), countFont, DSLabel::Tone::Secondary, this);
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(count);
    row->addWidget(m_chevron);
    setExpanded(expanded, false);
}

void ShortcutGroupHeader::setExpanded(bool expanded, bool animated)
{
    // Set ahead of the early return, so both the instant and the animated path announce the new
    // state.
    setAccessibleDescription(hint(expanded));
    const qreal target = expanded ? 90 : 0;
    if (!animated) {
        m_chevron->setAngle(target);
        return;
    }
    // The guarded pointer makes a late animation step do nothing once the chevron is gone. The
    // turn starts from the current angle, so reversing it halfway does not jump.
    QPointer<ShortcutChevron> chevron = m_chevron;
    DSAnimation::run(
        this, m_chevron->angle(), target, chevronMilliseconds, QEasingCurve::InOutQuad, [chevron](double angle) {
            if (chevron)
                chevron->setAngle(angle);
        });
}

QSize ShortcutGroupHeader::sizeHint() const
{
    return layout()->sizeHint();
}

void ShortcutGroupHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DSFocusRing::paint(painter, QRectF(rect()), DS::Shape::rounded(6), *this);
}
