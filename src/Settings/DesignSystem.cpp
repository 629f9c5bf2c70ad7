#include "Settings/DesignSystem.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace DS {

namespace {

QFont makeFont(int pixels, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

QColor mix(const QColor &a, const QColor &b, qreal amountOfB)
{
    const qreal k = 1.0 - amountOfB;
    return QColor::fromRgbF(float(a.redF() * k + b.redF() * amountOfB), float(a.greenF() * k + b.greenF() * amountOfB),
        float(a.blueF() * k + b.blueF() * amountOfB), 1.0f);
}

QFont systemFont(int pixels, QFont::Weight weight)
{
    return makeFont(pixels, weight);
}

const QFont &display()
{
    static const QFont font = makeFont(28, QFont::Bold);
    return font;
}

const QFont &pageTitle()
{
    static const QFont font = makeFont(24, QFont::Bold);
    return font;
}

const QFont &cardTitle()
{
    static const QFont font = makeFont(15, QFont::DemiBold);
    return font;
}

const QFont &subtitle()
{
    static const QFont font = makeFont(14, QFont::Normal);
    return font;
}

const QFont &helper()
{
    static const QFont font = makeFont(12, QFont::Normal);
    return font;
}

const QFont &monoSmall()
{
    static const QFont font = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPixelSize(11);
        f.setWeight(QFont::DemiBold);
        return f;
    }();
    return font;
}

const QFont &body()
{
    static const QFont font = makeFont(13, QFont::Normal);
    return font;
}

const QFont &callout()
{
    static const QFont font = makeFont(12, QFont::Normal);
    return font;
}

const QFont &subheadline()
{
    static const QFont font = makeFont(12, QFont::Normal);
    return font;
}

const QFont &footnote()
{
    static const QFont font = makeFont(11, QFont::Normal);
    return font;
}

const QFont &caption()
{
    static const QFont font = makeFont(11, QFont::Normal);
    return font;
}

const QFont &caption2()
{
    static const QFont font = makeFont(10, QFont::Normal);
    return font;
}

const QFont &headline()
{
    static const QFont font = makeFont(13, QFont::DemiBold);
    return font;
}

const QFont &title2()
{
    static const QFont font = makeFont(17, QFont::Bold);
    return font;
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor primary(const QPalette &palette, qreal opacity)
{
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}

QColor secondary(const QPalette &palette)
{
    return primary(palette, 0.55);
}

QColor tertiary(const QPalette &palette)
{
    return primary(palette, 0.30);
}

QColor separator(const QPalette &palette)
{
    return primary(palette, 0.10);
}

QColor controlBackground(const QPalette &palette)
{
    return palette.color(QPalette::Base);
}

QColor windowBackground(const QPalette &palette)
{
    return palette.color(QPalette::Window);
}

QColor accent(const QPalette &palette, qreal opacity)
{
    return withOpacity(palette.color(QPalette::Active, QPalette::Highlight), opacity);
}

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor orange(const QPalette &palette)
{
    return isDark(palette) ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00);
}

QColor warningText(const QPalette &palette)
{
    return isDark(palette) ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xB2, 0x50, 0x00);
}

QColor green(const QPalette &palette)
{
    return isDark(palette) ? QColor(0x30, 0xD1, 0x58) : QColor(0x34, 0xC7, 0x59);
}

QColor ultraThinMaterial(const QPalette &palette)
{
    return mix(palette.color(QPalette::Base), palette.color(QPalette::Window), 0.5);
}

QColor regularMaterial(const QPalette &palette)
{
    return palette.color(QPalette::Window);
}

qreal Shape::radiusIn(const QRectF &rect) const
{
    const qreal half = qMin(rect.width(), rect.height()) / 2.0;
    return radius < 0 ? half : qMin(radius, half);
}

QPainterPath Shape::path(const QRectF &rect) const
{
    QPainterPath path;
    const qreal r = radiusIn(rect);
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath Shape::strokePath(const QRectF &rect, qreal lineWidth) const
{
    const qreal half = lineWidth / 2.0;
    const QRectF inner = rect.adjusted(half, half, -half, -half);
    QPainterPath path;
    if (inner.isEmpty())
        return path;
    const qreal r = radius < 0 ? qMin(inner.width(), inner.height()) / 2.0 : qMax<qreal>(0, radiusIn(rect) - half);
    path.addRoundedRect(inner, r, r);
    return path;
}

void strokeBorder(QPainter &painter, const QRectF &rect, const Shape &shape, qreal lineWidth, const QColor &color)
{
    if (color.alpha() == 0 || lineWidth <= 0)
        return;
    QPen pen(color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape.strokePath(rect, lineWidth));
    painter.restore();
}

void paintGlass(
    QPainter &painter, const QRectF &rect, const Shape &shape, const QColor &fallback, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape.path(rect), fallback);
    painter.restore();
    strokeBorder(painter, rect, shape, 0.5, primary(palette, 0.08));
}

void paintFocusRing(QPainter &painter, const QRectF &rect, const Shape &shape, const QPalette &palette)
{
    strokeBorder(painter, rect, shape, 2.0, accent(palette));
}

void drawKeptImage(QPainter &painter, const QPointF &at, const QImage &image)
{
    constexpr int band = 64; // device rows
    const qreal ratio = image.devicePixelRatio();
    for (int top = 0; top < image.height(); top += band) {
        const int rows = std::min(band, image.height() - top);
        painter.drawImage(at + QPointF(0, top / ratio), image, QRect(0, top, image.width(), rows));
    }
}

} // namespace DS
