#pragma once

#include <QColor>
#include <QList>
#include <QFont>
#include <QPainterPath>
#include <QPalette>
#include <QRectF>

class QImage;
class QPainter;

// The shared visual vocabulary of the main window: font tokens, the colours every view derives
// from its palette at paint time, and the shape and background helpers the components paint with.
// Sizes are pixels (px) of the screen, as X lays windows out: no other unit stands between.
namespace DS {

// Font tokens. Each is made once, on first use, from the application font's family, so the
// application font has to be settled before the first view is built.
const QFont &display(); // 28 bold: large empty-state titles
const QFont &pageTitle(); // 24 bold: the settings page title
const QFont &cardTitle(); // 15 semibold: the title line of a section header
const QFont &subtitle(); // 14 regular: empty-state body text
const QFont &helper(); // 12: explanatory lines under titles and rows, captions
const QFont &monoSmall(); // 11 semibold monospaced: pills and small monospaced labels

// The desktop's text styles at this platform's sizes.
const QFont &body(); // 13
const QFont &callout(); // 12
const QFont &subheadline(); // 12
const QFont &footnote(); // 11
const QFont &caption(); // 11
const QFont &caption2(); // 11: as small as text gets
const QFont &headline(); // 13 demibold
const QFont &title2(); // 17 bold

// The application font's family at `pixels` and `weight`.
QFont systemFont(int pixels, QFont::Weight weight = QFont::Normal);

// Legibility, as WCAG 2 measures it: the contrast ratio of two opaque colours (1 to 21), and the
// least each kind of ink keeps on every ground it is drawn on.
double contrast(const QColor &a, const QColor &b);
constexpr double textContrast = 4.5; // text that says something
constexpr double quietContrast = 3.0; // placeholders, disabled text, symbols and control edges

// `color` composited over the opaque `ground`.
QColor over(const QColor &color, const QColor &ground);
// The grounds text is drawn on in the look of `palette`: the window, the cards and fields, and the
// tinted surfaces (glass, chips, the raised button fill), the least contrasting of them last.
QList<QColor> grounds(const QPalette &palette);
// `color` moved towards black (or, on a dark `ground`, white), as little as it takes to keep
// `ratio` on every ground given.
QColor legible(const QColor &color, const QList<QColor> &grounds, double ratio);

// Colours of the current appearance, read from the palette the view paints with. The text tones
// are primary at the least opacity that keeps their contrast on every ground of the look.
QColor primary(const QPalette &palette, qreal opacity = 1.0);
QColor secondary(const QPalette &palette); // text: 4.5:1
QColor tertiary(const QPalette &palette); // placeholders, disabled text, quiet symbols: 3:1
// Quiet text at the small sizes (11 px): thin strokes come out lighter than their colour once
// smoothed, so the tone is set darker than `secondary` for the drawn letters to keep 4.5:1.
QColor smallPrint(const QPalette &palette);
constexpr double smallPrintContrast = 7.0;
constexpr int smallPrintPixels = 11; // the smallest text, and the size up to which smallPrint is its tone
// The quiet text tone for words set in `font`: `smallPrint` at the small sizes, else `secondary`.
QColor secondary(const QPalette &palette, const QFont &font);
QColor separator(const QPalette &palette); // primary 10 %
// The edge of a control that only its edge shows (a text or number field, a picker, a switch that
// is off, a search field, a shortcut's field): one opaque grey per look, 3:1 apart from the page,
// the cards and the sidebar it stands on. Drawn a whole pixel wide on whole pixels (`crispEdge`):
// a line astride two pixels shows at half its strength.
QColor controlEdge(const QPalette &palette);
QColor controlBackground(const QPalette &palette);
QColor windowBackground(const QPalette &palette);
// The window's tint: the custom accent where the window carries one, else the system accent. It
// fills, rings and colours symbols; as text it is `accentText`, under white text `accentFill`.
QColor accent(const QPalette &palette, qreal opacity = 1.0);
QColor accentText(const QPalette &palette);
QColor accentFill(const QPalette &palette);
// `color` darkened, as little as it takes, to carry white text (a badge, a prominent button).
QColor fillUnderWhiteText(const QColor &color);
// Status colours for fills and symbols, and their text forms, which read on every ground.
QColor orange(const QPalette &palette);
QColor green(const QPalette &palette);
QColor orangeText(const QPalette &palette);
QColor greenText(const QPalette &palette);
// The red that `destructive` starts from.
QColor red(const QPalette &palette);
// The one colour of what destroys something ("Delete"): its words in menus, on buttons and in
// alerts at rest, 4.5:1 on every ground of the look; and the fill of such a command under the
// pointer (the chosen menu row, the hovered or pressed button), with `onDestructive` words on it.
QColor destructive(const QPalette &palette);
QColor onDestructive(const QPalette &palette);
// Background materials; there is no blur behind our windows, so they are flat.
QColor ultraThinMaterial(const QPalette &palette);
QColor regularMaterial(const QPalette &palette);

bool isDark(const QPalette &palette);
// `color` at `opacity` times its own alpha.
QColor withOpacity(QColor color, qreal opacity);
// The opaque colour `amountOfB` of the way from `a` to `b`.
QColor mix(const QColor &a, const QColor &b, qreal amountOfB);

// A rounded rectangle or, with a negative radius, a capsule.
struct Shape
{
    qreal radius = -1;

    static Shape capsule() { return Shape{-1}; }
    static Shape rounded(qreal radius) { return Shape{radius}; }

    qreal radiusIn(const QRectF &rect) const;
    QPainterPath path(const QRectF &rect) const;
    // The outline of a stroke of `lineWidth` drawn inside the shape: the shape inset by half the
    // line width, its radius shrunk with it.
    QPainterPath strokePath(const QRectF &rect, qreal lineWidth) const;
};

// Strokes `shape` inside `rect` with a line of `lineWidth` (butt caps, miter joins).
void strokeBorder(QPainter &painter, const QRectF &rect, const Shape &shape, qreal lineWidth, const QColor &color);
// Strokes the control edge just inside `rect`, snapped out to whole pixels, so its straight runs
// cover whole pixels.
void crispEdge(QPainter &painter, const QRectF &rect, const Shape &shape, const QColor &color);
// The edge of a field one types into (`rect` its whole bounds): the control edge at rest; while it
// has the focus, the ring's colour two pixels wide, as nothing else shows where typing goes.
void paintFieldEdge(QPainter &painter, const QRectF &rect, const Shape &shape, const QPalette &palette, bool focused);

// The glass background: there is no glass effect here, so this is always the fallback look: the
// shape filled with `fallback`, with a 0.5 border in primary 8 %.
void paintGlass(
    QPainter &painter, const QRectF &rect, const Shape &shape, const QColor &fallback, const QPalette &palette);

// The keyboard focus ring: a line of `focusRingWidth` around `rect` in `shape`, kept
// `focusRingGap` away from it so the page shows between the ring and the control. It lies wholly
// outside `rect`, `focusRingOutset` deep.
constexpr qreal focusRingGap = 2;
constexpr qreal focusRingWidth = 2;
constexpr qreal focusRingOutset = focusRingGap + focusRingWidth;
void paintFocusRing(QPainter &painter, const QRectF &rect, const Shape &shape, const QPalette &palette);
// The ring's colour: the accent, darkened (or in dark, lightened) as little as it takes to stand
// 3:1 apart from the page, the cards and the accent fill of the strongest controls (where an
// accent too bright for that leaves no such colour, from the page and the cards).
QColor focusRing(const QPalette &palette);

// Hover and press on a clickable surface: its fill (opaque, as shown) stepped towards `toward`
// as little as it takes to stand `hoverStep` (pressed: `pressStep`) apart from the fill at rest,
// so the change reads in both looks.
constexpr double hoverStep = 1.3;
constexpr double pressStep = 1.6;
QColor stepped(const QColor &rest, const QColor &toward, double ratio);
// The usual direction: towards the text colour, darker in light and lighter in dark.
QColor hoverFill(const QColor &rest, const QPalette &palette);
QColor pressedFill(const QColor &rest, const QPalette &palette);

// Draws a small kept image (a card's chrome, a preview's pieces) unscaled with its top-left corner
// at `at`. Qt's raster engine hands the blend of an image taller than about 95 device rows to its
// thread pool, and for an image this small waking the pool costs several times the blend itself;
// so the image goes in bands short enough to stay on this thread.
void drawKeptImage(QPainter &painter, const QPointF &at, const QImage &image);

} // namespace DS
