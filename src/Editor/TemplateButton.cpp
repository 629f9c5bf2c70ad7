#include "Editor/TemplateButton.h"

#include "Editor/ZoneShapePreview.h"
#include "Localization/L10n.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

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

} // namespace

TemplateButton::TemplateButton(const QString &name, QList<Zone> zones, QWidget *parent)
    : QAbstractButton(parent)
    , m_zones(std::move(zones))
{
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
    setToolTip(help.toHtmlEscaped());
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
