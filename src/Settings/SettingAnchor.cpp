/*
 * Lets ordinary widgets be found by an id and highlighted, by keeping both the id and the
 * highlight's strength as dynamic properties on the widget. setHighlight() visits the marked
 * widgets under a root and starts a fade towards 1 or 0 on each. Every step of a fade stores the
 * strength and passes it to the nearest enclosing DSCard, which draws it.
 */
#include "Settings/SettingAnchor.h"

#include "Settings/DSAnimation.h"
#include "Settings/DSCard.h"

#include <QPointer>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

namespace {

constexpr char anchorProperty[] = "settingAnchor";
// The highlight's current strength (0…1) on the marked widget, and the name of its running fade.
constexpr char strengthProperty[] = "settingAnchorStrength";
constexpr char fadeName[] = "settingAnchorFade";
constexpr int fadeMilliseconds = 350;

DSCard *enclosingCard(QWidget &widget)
{
    for (QWidget *parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *card = qobject_cast<DSCard *>(parent))
            return card;
    }
    return nullptr;
}

void fade(QWidget &row, qreal target)
{
    // An unset property reads as 0, the resting strength. A fade interrupted at 0.4 leaves 0.4
    // here, so the next one continues from there without a jump.
    const qreal current = row.property(strengthProperty).toDouble();
    auto *running = row.findChild<QVariantAnimation *>(QLatin1String(fadeName), Qt::FindDirectChildrenOnly);
    if (running) {
        // Stopping schedules its deletion; unnamed, it is not found again meanwhile.
        running->setObjectName(QString());
        running->stop();
    }
    // qFuzzyCompare() does not work against 0, hence the shift by 1 on both sides.
    if (qFuzzyCompare(current + 1, target + 1) && !running)
        return;
    const QPointer<QWidget> guard(&row);
    QVariantAnimation *animation = DSAnimation::run(
        &row, current, target, fadeMilliseconds, QEasingCurve(QEasingCurve::OutCubic), [guard](double strength) {
            if (!guard)
                return;
            guard->setProperty(strengthProperty, strength);
            DSCard *card = enclosingCard(*guard);
            if (!card)
                return;
            // When a fade-out reaches 0, another row of the same card may already hold the
            // highlight, so it is cleared only if it is still this row's.
            if (strength > 0)
                card->setHighlightedRow(guard, strength);
            else if (card->highlightedRow() == guard)
                card->setHighlightedRow(nullptr);
        });
    if (animation)
        animation->setObjectName(QLatin1String(fadeName));
}

} // namespace

namespace SettingAnchor {

void mark(QWidget &widget, const QString &id)
{
    widget.setProperty(anchorProperty, id);
}

QString id(const QWidget &widget)
{
    return widget.property(anchorProperty).toString();
}

QWidget *find(QWidget &root, const QString &anchor)
{
    if (id(root) == anchor)
        return &root;
    for (QWidget *child : root.findChildren<QWidget *>()) {
        if (id(*child) == anchor)
            return child;
    }
    return nullptr;
}

void setHighlight(QWidget &root, const std::optional<QString> &highlight)
{
    QList<QWidget *> marked = root.findChildren<QWidget *>();
    // findChildren() leaves out the root, which may be marked too.
    marked.prepend(&root);
    for (QWidget *widget : marked) {
        const QString anchor = id(*widget);
        if (!anchor.isEmpty())
            fade(*widget, highlight && *highlight == anchor ? 1.0 : 0.0);
    }
}

} // namespace SettingAnchor
