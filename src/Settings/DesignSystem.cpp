#include "Settings/DesignSystem.h"
#include "Settings/TintedText.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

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
    static const QFont font = makeFont(smallPrintPixels, QFont::Normal);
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

namespace {

// What the text tones aim for beyond the minimum: antialiased strokes and the faint washes some
// grounds carry cost a little of the computed contrast.
constexpr double margin = 0.2;

double channel(float value)
{
    return value <= 0.03928f ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double leastContrast(const QColor &color, const QList<QColor> &grounds)
{
    double least = 21;
    for (const QColor &ground : grounds)
        least = std::min(least, contrast(over(color, ground), ground));
    return least;
}

// The least opacity of `color` that keeps `ratio` on every ground, to a hundredth, rounded up.
// Worked out once per colour, grounds and ratio: views ask at every paint.
qreal legibleOpacity(const QColor &color, const QList<QColor> &grounds, double ratio)
{
    using Key = std::tuple<QRgb, std::vector<QRgb>, double>;
    static std::map<Key, qreal> known;
    std::vector<QRgb> groundKeys;
    for (const QColor &ground : grounds)
        groundKeys.push_back(ground.rgba());
    const Key key{color.rgba(), groundKeys, ratio};
    if (const auto found = known.find(key); found != known.end())
        return found->second;
    int low = 0;
    int high = 100;
    if (leastContrast(withOpacity(color, 1.0), grounds) < ratio)
        low = high; // not even the full colour reaches it: stay opaque
    while (low < high) {
        const int mid = (low + high) / 2;
        if (leastContrast(withOpacity(color, mid / 100.0), grounds) >= ratio)
            high = mid;
        else
            low = mid + 1;
    }
    return known[key] = high / 100.0;
}

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor &color, const QColor &ground)
{
    const QColor top = color.toRgb();
    const QColor under = ground.toRgb();
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
        top.blueF() * a + under.blueF() * (1 - a), 1.0f);
}

QList<QColor> grounds(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    // Glass, chips and raised buttons tint the window or a card with up to 8 % of the text colour.
    return {window, base, mix(window, text, 0.08), mix(base, text, 0.08)};
}

QColor legible(const QColor &color, const QList<QColor> &grounds, double ratio)
{
    QColor opaque = color.toRgb();
    opaque.setAlphaF(1.0f);
    if (grounds.isEmpty() || leastContrast(opaque, grounds) >= ratio)
        return opaque;
    double lightness = 0;
    for (const QColor &ground : grounds)
        lightness += luminance(ground);
    // Away from the grounds: darker on light ones, lighter on dark ones.
    const QColor target = lightness / grounds.size() > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    double low = 0;
    double high = 1;
    for (int step = 0; step < 16; ++step) {
        const double mid = (low + high) / 2;
        if (leastContrast(mix(opaque, target, mid), grounds) >= ratio)
            high = mid;
        else
            low = mid;
    }
    return mix(opaque, target, high);
}

QColor primary(const QPalette &palette, qreal opacity)
{
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}

QColor secondary(const QPalette &palette)
{
    // From the enabled text colour, also where the palette paints a disabled item.
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    return withOpacity(text, legibleOpacity(text, grounds(palette), textContrast + margin));
}

QColor tertiary(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    return withOpacity(text, legibleOpacity(text, grounds(palette), quietContrast + margin));
}

QColor smallPrint(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    return withOpacity(text, legibleOpacity(text, grounds(palette), smallPrintContrast));
}

QColor secondary(const QPalette &palette, const QFont &font)
{
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96 / 72);
    return pixels <= smallPrintPixels ? smallPrint(palette) : secondary(palette);
}

QColor separator(const QPalette &palette)
{
    return primary(palette, 0.10);
}

QColor controlEdge(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    // Opaque, so it shows the same over the control's own fill as over a bare stretch of page; a
    // quarter of the text colour is the start, moved as little as the 3:1 needs on the window, the
    // cards, the tinted bars and chips, and the sidebar's accent wash.
    return legible(mix(base, text, 0.25), grounds(palette) << over(accent(palette, 0.04), mix(window, text, 0.08)),
        quietContrast + margin / 2);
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

QColor green(const QPalette &palette)
{
    return isDark(palette) ? QColor(0x30, 0xD1, 0x58) : QColor(0x34, 0xC7, 0x59);
}

QColor red(const QPalette &palette)
{
    return isDark(palette) ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
}

namespace {

// Coloured words stand on the window or a card, not on tinted surfaces, and as opaque colours they
// need a smaller allowance than the translucent tones.
QColor colouredText(const QColor &color, const QPalette &palette)
{
    return legible(color,
        {palette.color(QPalette::Active, QPalette::Window), palette.color(QPalette::Active, QPalette::Base)},
        textContrast + margin / 2);
}

} // namespace

QColor orangeText(const QPalette &palette)
{
    return colouredText(orange(palette), palette);
}

QColor greenText(const QPalette &palette)
{
    return colouredText(green(palette), palette);
}

QColor destructive(const QPalette &palette)
{
    // Under the pointer a control that destroys takes this colour as its fill (`onDestructive`
    // words), so as ink it needs to read only on the grounds at rest.
    return legible(red(palette), grounds(palette), textContrast + margin / 2);
}

QColor onDestructive(const QPalette &palette)
{
    // The red is dark in the light look and light in the dark one; the window's colour is as far
    // from it as the grounds it reads on.
    const QColor fill = destructive(palette);
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    return contrast(Qt::white, fill) >= contrast(window, fill) ? QColor(Qt::white) : window;
}

QColor accentText(const QPalette &palette)
{
    return colouredText(accent(palette), palette);
}

QColor accentTextOn(const QPalette &palette, const QColor &ground)
{
    return legible(accent(palette), {ground}, textContrast + margin / 2);
}

QColor fillUnderWhiteText(const QColor &color)
{
    return legible(color, {QColor(Qt::white)}, textContrast + margin);
}

QColor accentFill(const QPalette &palette)
{
    return fillUnderWhiteText(accent(palette));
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

void crispEdge(QPainter &painter, const QRectF &rect, const Shape &shape, const QColor &color)
{
    const QRectF whole(QPointF(std::floor(rect.left()), std::floor(rect.top())),
        QPointF(std::ceil(rect.right()), std::ceil(rect.bottom())));
    strokeBorder(painter, whole, shape, 1, color);
}

void paintFieldEdge(QPainter &painter, const QRectF &rect, const Shape &shape, const QPalette &palette, bool focused)
{
    if (focused)
        strokeBorder(painter, rect, shape, 2, focusRing(palette));
    else
        crispEdge(painter, rect, shape, controlEdge(palette));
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

QColor focusRing(const QPalette &palette)
{
    const QList<QColor> page{
        palette.color(QPalette::Active, QPalette::Window), palette.color(QPalette::Active, QPalette::Base)};
    const QColor ring = legible(accent(palette), page + QList<QColor>{accent(palette), accentFill(palette)},
        quietContrast + margin);
    // A bright accent in dark leaves no colour apart from both it and the page: the page comes
    // first, and the gap keeps the ring off the fill.
    return leastContrast(ring, page) >= quietContrast + margin ? ring
                                                                : legible(accent(palette), page, quietContrast + margin);
}

void paintFocusRing(QPainter &painter, const QRectF &rect, const Shape &shape, const QPalette &palette)
{
    const QRectF outer = rect.adjusted(-focusRingOutset, -focusRingOutset, focusRingOutset, focusRingOutset);
    // The ring follows the control's corners at its distance; a square control keeps square ones.
    const Shape around = shape.radius < 0 ? shape
        : shape.radiusIn(rect) > 0         ? Shape::rounded(shape.radiusIn(rect) + focusRingOutset)
                                           : shape;
    strokeBorder(painter, outer, around, focusRingWidth, focusRing(palette));
}

QColor stepped(const QColor &rest, const QColor &toward, double ratio)
{
    const QColor from = rest.toRgb();
    double low = 0;
    double high = 1;
    if (contrast(mix(from, toward, high), from) < ratio)
        return mix(from, toward, high);
    for (int step = 0; step < 16; ++step) {
        const double mid = (low + high) / 2;
        if (contrast(mix(from, toward, mid), from) >= ratio)
            high = mid;
        else
            low = mid;
    }
    return mix(from, toward, high);
}

QColor hoverFill(const QColor &rest, const QPalette &palette)
{
    return stepped(rest, primary(palette), hoverStep + margin / 4);
}

QColor pressedFill(const QColor &rest, const QPalette &palette)
{
    return stepped(rest, primary(palette), pressStep + margin / 4);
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
