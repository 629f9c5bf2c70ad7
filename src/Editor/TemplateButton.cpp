#include "Editor/TemplateButton.h"

#include "Editor/ZoneShapePreview.h"
#include "Localization/L10n.h"
#include "Localization/PlainText.h"
#include "Settings/DSButtonAccessible.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QAccessible>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 6;
constexpr int spacing = 8;
constexpr QSize previewSize(26, 18);

QFont nameFont()
{
    return DS::systemFont(12, QFont::DemiBold);
}

// A starter as the accessibility tree shows it: a button like any other, but neither showing
// nor visible while the bar has it out of view or covered, so that no reader reports it where a
// cover or the sidebar lies.
class TemplateButtonAccessible : public DSButtonAccessible
{
public:
    explicit TemplateButtonAccessible(TemplateButton *button)
        : DSButtonAccessible(button)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State state = DSButtonAccessible::state();
        if (static_cast<const TemplateButton *>(widget())->isCovered()) {
            state.offscreen = true;
            state.invisible = true;
        }
        return state;
    }
};

QAccessibleInterface *templateButtonFactory(const QString &, QObject *object)
{
    auto *button = qobject_cast<TemplateButton *>(object);
    return button ? new TemplateButtonAccessible(button) : nullptr;
}

// The toolkit asks the factory installed last first; the design system's, which makes a view of
// every button, may come after the first starter was made. Moved to the end, ours is asked first.
void installFactory()
{
    QAccessible::removeFactory(templateButtonFactory);
    QAccessible::installFactory(templateButtonFactory);
}

} // namespace

TemplateButton::TemplateButton(const QString &name, QList<Zone> zones, QWidget *parent)
    : QAbstractButton(parent)
    , m_zones(std::move(zones))
{
    installFactory();
    setText(name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Painted again as the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The starter's name is plain text: no mnemonic may eat an ampersand ("Top & Bottom").
    setAccessibleName(name);
    const QString help = L10n::text("Replace the layout with the “%1” template").arg(name);
    setAccessibleDescription(help);
    setToolTip(PlainText::toolTip(help));
}

void TemplateButton::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.offscreen = true;
        changed.invisible = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

QSize TemplateButton::sizeHint() const
{
    const QFontMetrics metrics(nameFont());
    return QSize(
        horizontalPadding + previewSize.width() + spacing + metrics.horizontalAdvance(text()) + horizontalPadding,
        verticalPadding + std::max(previewSize.height(), metrics.height()) + verticalPadding);
}

void TemplateButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const DS::Shape shape = DS::Shape::rounded(9);
    const QColor rest = DS::over(DS::primary(pal, 0.05), DS::windowBackground(pal));
    DS::paintGlass(p, rect(), shape,
        isDown() ? DS::pressedFill(rest, pal) : (underMouse() && isEnabled() ? DS::hoverFill(rest, pal) : rest), pal);
    const QRectF preview(
        horizontalPadding, (height() - previewSize.height()) / 2.0, previewSize.width(), previewSize.height());
    ZoneShapePreview::paint(p, preview, m_zones, true, pal);
    p.setFont(nameFont());
    p.setPen(DS::primary(pal));
    const qreal x = preview.right() + spacing;
    p.drawText(QRectF(x, 0, width() - x - horizontalPadding, height()),
        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    DSFocusRing::paint(p, rect(), shape, *this);
}
