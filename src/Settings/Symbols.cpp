/*
 * Turns a symbol, colour, size and pixel ratio into a pixmap. A table maps each symbol to an SVG
 * file or to a drawing made in code; render() picks the way and falls back to an outline when a
 * file cannot be read. pixmap() gives the drawing with its own margins and fitted() gives it
 * trimmed and enlarged, both through cached(), which draws each combination once. The resource
 * root, the pixmaps and the record of logged failures live in one shared state, which
 * setResourceRootForTesting() resets as a whole.
 */
#include "Settings/Symbols.h"

#include "Logging/Log.h"
#include "Settings/BrandMark.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QSvgRenderer>

#include <array>

namespace Symbols {

namespace {

// One row of the table. `name` serves lookups and log messages, and `file` is the bare image name,
// to which render() and fileName() add "-symbolic.svg".
struct Entry
{
    Symbol symbol;
    const char *name;
    const char *file; // null: drawn in code
};

// The rows must stand in the enum's declared order, because entry() uses a symbol's value as the
// index. Several symbols may share a file. A row with a null file needs a case in drawInCode() or,
// like the two Rectangle3Group symbols, its own branch in render().
constexpr std::array entries{
    Entry{Symbol::MagnifyingGlass, "magnifyingglass", "edit-find"},
    Entry{Symbol::XmarkCircleFill, "xmark.circle.fill", "edit-clear"},
    Entry{Symbol::GearshapeFill, "gearshape.fill", "emblem-system"},
    Entry{Symbol::Gear, "gear", "emblem-system"},
    Entry{Symbol::SliderHorizontal3, "slider.horizontal.3", "preferences-system"},
    Entry{Symbol::PaintpaletteFill, "paintpalette.fill", "applications-graphics"},
    Entry{Symbol::Command, "command", "input-keyboard"},
    Entry{Symbol::CommandSquareFill, "command.square.fill", "input-keyboard"},
    Entry{Symbol::SquareGrid2x2Fill, "square.grid.2x2.fill", nullptr},
    Entry{Symbol::SquareGrid3x3, "square.grid.3x3", "view-app-grid"},
    Entry{Symbol::RectangleOnRectangleAngled, "rectangle.on.rectangle.angled", "video-joined-displays"},
    Entry{Symbol::RectangleOnRectangleAngledFill, "rectangle.on.rectangle.angled.fill", "video-joined-displays"},
    Entry{Symbol::Display2, "display.2", "video-joined-displays"},
    Entry{Symbol::RectangleStackFill, "rectangle.stack.fill", "view-paged"},
    Entry{Symbol::LockShieldFill, "lock.shield.fill", "security-high"},
    Entry{Symbol::CheckmarkShieldFill, "checkmark.shield.fill", "security-high"},
    Entry{Symbol::ExclamationmarkShieldFill, "exclamationmark.shield.fill", "security-low"},
    Entry{Symbol::Stethoscope, "stethoscope", "utilities-terminal"},
    Entry{Symbol::PowerCircleFill, "power.circle.fill", "system-shutdown"},
    Entry{Symbol::RectangleDashedAndPaperclip, "rectangle.dashed.and.paperclip", "input-mouse"},
    Entry{Symbol::HandDraw, "hand.draw", "input-mouse"},
    Entry{Symbol::RectangleSplit2x1Fill, "rectangle.split.2x1.fill", "view-dual"},
    Entry{Symbol::EyeCircleFill, "eye.circle.fill", "view-reveal"},
    Entry{Symbol::ExclamationmarkTriangle, "exclamationmark.triangle", "dialog-warning"},
    Entry{Symbol::ExclamationmarkTriangleFill, "exclamationmark.triangle.fill", "dialog-warning"},
    Entry{Symbol::CheckmarkCircleFill, "checkmark.circle.fill", "emblem-default"},
    Entry{Symbol::CheckmarkSealFill, "checkmark.seal.fill", "emblem-default"},
    Entry{Symbol::SquareSplit2x2Fill, "square.split.2x2.fill", "view-grid"},
    Entry{Symbol::WandAndStars, "wand.and.stars", "starred"},
    Entry{Symbol::Sparkles, "sparkles", "applications-utilities"},
    Entry{Symbol::ArrowClockwise, "arrow.clockwise", "view-refresh"},
    Entry{Symbol::Hourglass, "hourglass", nullptr},
    Entry{Symbol::AppBadgeCheckmark, "app.badge.checkmark", nullptr},
    Entry{Symbol::Plus, "plus", "list-add"},
    Entry{Symbol::Trash, "trash", "user-trash"},
    Entry{Symbol::Pencil, "pencil", "document-edit"},
    Entry{Symbol::Display, "display", "video-display"},
    Entry{Symbol::RectangleOnRectangleSlash, "rectangle.on.rectangle.slash", nullptr},
    Entry{Symbol::CameraViewfinder, "camera.viewfinder", "camera-photo"},
    Entry{Symbol::PlayRectangle, "play.rectangle", "media-playback-start"},
    Entry{Symbol::PlayRectangleFill, "play.rectangle.fill", "media-playback-start"},
    Entry{Symbol::EllipsisCircle, "ellipsis.circle", "view-more-horizontal"},
    Entry{Symbol::ChevronRight, "chevron.right", "pan-end"},
    Entry{Symbol::ArrowUpRightSquareFill, "arrow.up.right.square.fill", "send-to"},
    Entry{Symbol::ArrowUpLeftAndArrowDownRightSquareFill, "arrow.up.left.and.arrow.down.right.square.fill",
        "view-fullscreen"},
    Entry{Symbol::ArrowDownRightAndArrowUpLeftSquareFill, "arrow.down.right.and.arrow.up.left.square.fill",
        "view-restore"},
    Entry{Symbol::MacWindow, "macwindow", "focus-windows"},
    Entry{Symbol::ArrowUturnBackward, "arrow.uturn.backward", "edit-undo"},
    Entry{Symbol::ArrowUturnForward, "arrow.uturn.forward", "edit-redo"},
    Entry{Symbol::SquareAndArrowUpOnSquare, "square.and.arrow.up.on.square", "mail-send-receive"},
    Entry{Symbol::Rectangle3Group, "rectangle.3.group", nullptr},
    Entry{Symbol::Rectangle3GroupFill, "rectangle.3.group.fill", nullptr},
    Entry{Symbol::SquaresBelowRectangle, "squares.below.rectangle", nullptr},
    Entry{Symbol::RectangleInsetFilled, "rectangle.inset.filled", nullptr},
    Entry{Symbol::RectangleSplit3x1Fill, "rectangle.split.3x1.fill", nullptr},
    Entry{Symbol::CircleLefthalfFilled, "circle.lefthalf.filled", nullptr},
    Entry{Symbol::ArrowLeftAndRightSquare, "arrow.left.and.right.square", nullptr},
    Entry{Symbol::ArrowLeftAndRightSquareFill, "arrow.left.and.right.square.fill", nullptr},
    Entry{Symbol::DocOnDoc, "doc.on.doc", nullptr},
    Entry{Symbol::SquareAndArrowDown, "square.and.arrow.down", nullptr},
    Entry{Symbol::PlusRectangle, "plus.rectangle", nullptr},
    Entry{Symbol::Aspectratio, "aspectratio", nullptr},
    Entry{Symbol::InfoCircleFill, "info.circle.fill", nullptr},
    Entry{Symbol::BubbleLeftFill, "bubble.left.fill", nullptr},
    Entry{Symbol::Folder, "folder", nullptr},
};

// Folder has to stay the last symbol for this count to be right. The count is all that is
// compared, so the order is for whoever adds a row to keep.
static_assert(entries.size() == size_t(Symbol::Folder) + 1, "one row per symbol, in order");

// Plain indexing without a search or a range check; it relies on the table having a row for each
// enum value.
const Entry &entry(Symbol symbol)
{
    return entries[static_cast<size_t>(symbol)];
}

// Everything that changes while the program runs. `made` holds finished pixmaps by the key
// cached() builds, and `reportedMissing` holds the symbols whose unreadable image has been logged.
struct State
{
    QString root = QStringLiteral(":/symbols");
    QHash<QString, QPixmap> made;
    QSet<int> reportedMissing;
};

// A local static, so it is built on first use and does not depend on the order in which other
// globals are initialised.
State &state()
{
    static State s;
    return s;
}

// Most frames below are two of these, one inside the other, filled by the odd-even rule: the area
// inside both counts twice and stays empty, which leaves a ring.
QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The drawings below work on a 16-unit square, the grid of the symbolic images.
void drawArrowLeftRight(QPainter &painter, const QColor &color)
{
    // A double-headed arrow as a single outline, with tips at x 3.5 and 12.5 and a shaft 2 units
    // thick, centred on the square's middle at 8, 8.
    QPainterPath arrow;
    arrow.moveTo(3.5, 8);
    arrow.lineTo(6.5, 5);
    arrow.lineTo(6.5, 7);
    arrow.lineTo(9.5, 7);
    arrow.lineTo(9.5, 5);
    arrow.lineTo(12.5, 8);
    arrow.lineTo(9.5, 11);
    arrow.lineTo(9.5, 9);
    arrow.lineTo(6.5, 9);
    arrow.lineTo(6.5, 11);
    arrow.closeSubpath();
    painter.fillPath(arrow, color);
}

// Expects a painter already scaled to the 16-unit grid over a transparent image. The gaps between
// overlapping parts are erased with DestinationOut, which removes what is there according to the
// source's alpha; black is used there because it is opaque, and its hue never shows. Each case
// that changes the mode sets SourceOver again before it ends.
void drawInCode(QPainter &painter, Symbol symbol, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    switch (symbol) {
    case Symbol::SquaresBelowRectangle:
        painter.fillPath(rounded(QRectF(1, 1.5, 14, 7.5), 1.5), color);
        // The squares start at x 1, 6 and 11 and are 4 wide, so they end at 15, flush with the
        // rectangle above, with gaps of 1.
        for (int i = 0; i < 3; ++i)
            painter.fillPath(rounded(QRectF(1 + i * 5, 10.5, 4, 4), 1), color);
        break;
    case Symbol::RectangleInsetFilled: {
        // The outer and inner shapes differ by 1.5 units on each side, which is the frame's
        // thickness. The solid part then starts another 1.5 units further in.
        QPainterPath frame = rounded(QRectF(0.5, 2, 15, 12), 2.5);
        frame.addPath(rounded(QRectF(2, 3.5, 12, 9), 1.25));
        frame.setFillRule(Qt::OddEvenFill);
        painter.fillPath(frame, color);
        painter.fillPath(rounded(QRectF(3.5, 5, 9, 6), 1), color);
        break;
    }
    case Symbol::RectangleSplit3x1Fill:
        // Columns start at 0.5, 5.75 and 11 and are 4.5 wide, which leaves gaps of 0.75 and ends
        // at 15.5, as far from the edge as the start.
        for (int i = 0; i < 3; ++i)
            painter.fillPath(rounded(QRectF(0.5 + i * 5.25, 2.5, 4.5, 11), 1.25), color);
        break;
    case Symbol::CircleLefthalfFilled: {
        QPainterPath ring;
        ring.addEllipse(QRectF(1, 1, 14, 14));
        ring.addEllipse(QRectF(2.5, 2.5, 11, 11));
        ring.setFillRule(Qt::OddEvenFill);
        painter.fillPath(ring, color);
        QPainterPath half;
        half.moveTo(8, 2.5);
        // Angles run counter-clockwise from three o'clock, so starting at 90 and sweeping 180 goes
        // from the top through the left side to the bottom. Closing the path draws the straight
        // edge down the middle.
        half.arcTo(QRectF(2.5, 2.5, 11, 11), 90, 180);
        half.closeSubpath();
        painter.fillPath(half, color);
        break;
    }
    case Symbol::ArrowLeftAndRightSquare: {
        QPainterPath frame = rounded(QRectF(1, 1, 14, 14), 3);
        frame.addPath(rounded(QRectF(2.5, 2.5, 11, 11), 1.75));
        frame.setFillRule(Qt::OddEvenFill);
        painter.fillPath(frame, color);
        drawArrowLeftRight(painter, color);
        break;
    }
    case Symbol::ArrowLeftAndRightSquareFill: {
        painter.fillPath(rounded(QRectF(1, 1, 14, 14), 3), color);
        // The arrow is cut out of the filled square, so whatever lies behind the symbol shows
        // through it.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        drawArrowLeftRight(painter, Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    case Symbol::DocOnDoc: {
        // A sheet with a second one behind it, up and to the left.
        QPainterPath back = rounded(QRectF(1.5, 1, 9, 11), 1.5);
        back.addPath(rounded(QRectF(3, 2.5, 6, 8), 0.75));
        back.setFillRule(Qt::OddEvenFill);
        painter.fillPath(back, color);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        // Clears the front sheet's whole area and a margin around it, 1.5 units on the left and
        // 0.5 above. Without this the back sheet's lines would show inside the hollow front sheet.
        painter.fillPath(rounded(QRectF(4, 3.5, 11, 12.5), 2), Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QPainterPath front = rounded(QRectF(5.5, 4, 9, 11), 1.5);
        front.addPath(rounded(QRectF(7, 5.5, 6, 8), 0.75));
        front.setFillRule(Qt::OddEvenFill);
        painter.fillPath(front, color);
        break;
    }
    case Symbol::SquareAndArrowDown: {
        // An open tray with an arrow pointing into it.
        QPainterPath tray;
        // One closed outline, 1.5 units thick, that leaves the top open between x 5 and 11 for the
        // arrow to come down.
        tray.moveTo(1.5, 7);
        tray.lineTo(5, 7);
        tray.lineTo(5, 8.5);
        tray.lineTo(3, 8.5);
        tray.lineTo(3, 13.5);
        tray.lineTo(13, 13.5);
        tray.lineTo(13, 8.5);
        tray.lineTo(11, 8.5);
        tray.lineTo(11, 7);
        tray.lineTo(14.5, 7);
        tray.lineTo(14.5, 15);
        tray.lineTo(1.5, 15);
        tray.closeSubpath();
        painter.fillPath(tray, color);
        QPainterPath arrow;
        arrow.moveTo(7.25, 0.5);
        arrow.lineTo(8.75, 0.5);
        arrow.lineTo(8.75, 8);
        arrow.lineTo(10.5, 6.25);
        arrow.lineTo(11.5, 7.25);
        arrow.lineTo(8, 10.75);
        arrow.lineTo(4.5, 7.25);
        arrow.lineTo(5.5, 6.25);
        arrow.lineTo(7.25, 8);
        arrow.closeSubpath();
        painter.fillPath(arrow, color);
        break;
    }
    case Symbol::SquareGrid2x2Fill:
        // Four tiles, as heavy as the other filled symbols beside it.
        for (int row = 0; row < 2; ++row) {
            // Tiles start at 1 and 8.5 and are 6.5 wide, so they end at 15 with a gap of 1 between
            // them.
            for (int column = 0; column < 2; ++column)
                painter.fillPath(rounded(QRectF(1 + column * 7.5, 1 + row * 7.5, 6.5, 6.5), 1.75), color);
        }
        break;
    case Symbol::Hourglass: {
        // Two caps and the glass between them, sand in its lower half.
        painter.fillPath(rounded(QRectF(2.5, 0.5, 11, 2), 1), color);
        painter.fillPath(rounded(QRectF(2.5, 13.5, 11, 2), 1), color);
        QPainterPath glass;
        glass.moveTo(4, 2.5);
        glass.lineTo(12, 2.5);
        glass.cubicTo(12, 5.5, 9, 6.5, 9, 8);
        glass.cubicTo(9, 9.5, 12, 10.5, 12, 13.5);
        glass.lineTo(4, 13.5);
        glass.cubicTo(4, 10.5, 7, 9.5, 7, 8);
        glass.cubicTo(7, 6.5, 4, 5.5, 4, 2.5);
        glass.closeSubpath();
        QPainterPath hollow;
        hollow.moveTo(5.5, 2.5);
        hollow.lineTo(10.5, 2.5);
        hollow.cubicTo(10.5, 5, 7.75, 6, 7.75, 8);
        hollow.cubicTo(7.75, 10, 10.5, 11, 10.5, 13.5);
        hollow.lineTo(5.5, 13.5);
        hollow.cubicTo(5.5, 11, 8.25, 10, 8.25, 8);
        hollow.cubicTo(8.25, 6, 5.5, 5, 5.5, 2.5);
        hollow.closeSubpath();
        // Subtracting the inner shape leaves the walls of the glass as one path.
        painter.fillPath(glass.subtracted(hollow), color);
        QPainterPath sand;
        // The base runs from 5.5 to 10.5, the width of the hollow at its bottom, so the sand meets
        // both walls there.
        sand.moveTo(8, 10);
        sand.lineTo(10.5, 13.5);
        sand.lineTo(5.5, 13.5);
        sand.closeSubpath();
        painter.fillPath(sand, color);
        break;
    }
    case Symbol::PlusRectangle: {
        QPainterPath frame = rounded(QRectF(0.5, 2.5, 15, 11), 2.5);
        frame.addPath(rounded(QRectF(2, 4, 12, 8), 1.25));
        frame.setFillRule(Qt::OddEvenFill);
        painter.fillPath(frame, color);
        // Both bars are 5 by 1.5 and centred on 8, 8, the middle of the frame.
        painter.fillRect(QRectF(7.25, 5.5, 1.5, 5), color);
        painter.fillRect(QRectF(5.5, 7.25, 5, 1.5), color);
        break;
    }
    case Symbol::Aspectratio: {
        QPainterPath frame = rounded(QRectF(0.5, 2.5, 15, 11), 2.5);
        frame.addPath(rounded(QRectF(2, 4, 12, 8), 1.25));
        frame.setFillRule(Qt::OddEvenFill);
        painter.fillPath(frame, color);
        // Two corner brackets, top left and bottom right.
        painter.fillRect(QRectF(3.5, 5.5, 1.25, 3), color);
        painter.fillRect(QRectF(3.5, 5.5, 3, 1.25), color);
        painter.fillRect(QRectF(11.25, 7.5, 1.25, 3), color);
        painter.fillRect(QRectF(9.5, 9.25, 3, 1.25), color);
        break;
    }
    case Symbol::InfoCircleFill: {
        // A disc with the letter i cut out of it.
        QPainterPath disc;
        disc.addEllipse(QRectF(1, 1, 14, 14));
        QPainterPath letter;
        letter.addEllipse(QRectF(7, 3.5, 2, 2));
        letter.addRoundedRect(QRectF(7.1, 6.75, 1.8, 6), 0.6, 0.6);
        // The letter is removed from the path before filling, so no change of composition mode is
        // needed.
        painter.fillPath(disc.subtracted(letter), color);
        break;
    }
    case Symbol::BubbleLeftFill: {
        // A speech bubble whose tail points down to the left.
        QPainterPath bubble = rounded(QRectF(1, 2, 14, 9.5), 3.5);
        QPainterPath tail;
        tail.moveTo(3.5, 10);
        tail.lineTo(7.5, 10);
        tail.lineTo(3, 14.5);
        tail.closeSubpath();
        // The tail starts at y 10, inside the bubble that ends at 11.5. Joining them into one path
        // fills the overlap once, so a translucent colour is not laid on twice there.
        painter.fillPath(bubble.united(tail), color);
        break;
    }
    case Symbol::AppBadgeCheckmark: {
        // An application's tile with a round badge on its top right corner, a tick cut out of
        // the badge; a ring of space keeps the badge off the tile's frame.
        QPainterPath tile = rounded(QRectF(0.5, 2.5, 13, 13), 3.5);
        tile.addPath(rounded(QRectF(2.25, 4.25, 9.5, 9.5), 2));
        tile.setFillRule(Qt::OddEvenFill);
        painter.fillPath(tile, color);
        // The centre shared by the badge and the space cleared for it. With a radius of 3.25 the
        // badge reaches x 15.5 and y 0.5, just inside the grid; the cleared circle of 4.5 leaves a
        // ring of 1.25.
        const QPointF badge(12.25, 3.75);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        QPainterPath room;
        room.addEllipse(badge, 4.5, 4.5);
        painter.fillPath(room, Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QPainterPath disc;
        disc.addEllipse(badge, 3.25, 3.25);
        painter.fillPath(disc, color);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        QPen tick(Qt::black, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // The tick is a stroke, so it needs a pen where the other parts use fills. The pen is
        // taken away again afterwards to restore what was set at the top.
        painter.setPen(tick);
        painter.setBrush(Qt::NoBrush);
        QPainterPath mark;
        mark.moveTo(10.7, 3.9);
        mark.lineTo(11.8, 5.0);
        mark.lineTo(13.8, 2.7);
        painter.drawPath(mark);
        painter.setPen(Qt::NoPen);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    case Symbol::RectangleOnRectangleSlash: {
        // Two window frames, one behind the other, crossed out: nothing there yet, said without
        // a face.
        QPainterPath back = rounded(QRectF(0.5, 1.5, 11, 8.5), 2);
        back.addPath(rounded(QRectF(2, 3, 8, 5.5), 0.75));
        back.setFillRule(Qt::OddEvenFill);
        painter.fillPath(back, color);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        // Clears 1.5 units to the left of and above the front frame, and its inside as well, so
        // the back frame does not show through it.
        painter.fillPath(rounded(QRectF(3, 4.5, 13, 11), 2.5), Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QPainterPath front = rounded(QRectF(4.5, 6, 11, 8.5), 2);
        front.addPath(rounded(QRectF(6, 7.5, 8, 5.5), 0.75));
        front.setFillRule(Qt::OddEvenFill);
        painter.fillPath(front, color);
        // The stroke through both, with a gap cut either side so it reads over the frames.
        QPainterPath slash;
        slash.moveTo(1.5, 1);
        slash.lineTo(15, 14.5);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        // Erasing with a width of 3.5 and then drawing with 1.5 leaves 1 unit clear on each side
        // of the stroke.
        painter.strokePath(slash, QPen(Qt::black, 3.5, Qt::SolidLine, Qt::RoundCap));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.strokePath(slash, QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
        break;
    }
    case Symbol::Folder: {
        // A folder's outline: a tab on the top left, the body below it.
        QPainterPath outline;
        outline.moveTo(1, 3.5);
        outline.quadTo(1, 2.5, 2, 2.5);
        outline.lineTo(6, 2.5);
        outline.lineTo(7.5, 4.5);
        outline.lineTo(14, 4.5);
        outline.quadTo(15, 4.5, 15, 5.5);
        outline.lineTo(15, 12.5);
        outline.quadTo(15, 13.5, 14, 13.5);
        outline.lineTo(2, 13.5);
        outline.quadTo(1, 13.5, 1, 12.5);
        outline.closeSubpath();
        // A stroke lies half on each side of its path, so the outline at x 1 covers 0.25 to 1.75
        // and stays within the grid.
        QPen pen(color, 1.5);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(outline, pen);
        painter.fillRect(QRectF(1.5, 6.25, 13, 1.25), color);
        break;
    }
    // Draws nothing, so a symbol with neither a file nor a case here comes out fully transparent.
    default:
        break;
    }
}

// Shown in place of an image that could not be read: a rounded square outline.
void drawPlaceholder(QPainter &painter, const QColor &color)
{
    QPainterPath frame = rounded(QRectF(2, 2, 12, 12), 2.5);
    frame.addPath(rounded(QRectF(3.5, 3.5, 9, 9), 1.25));
    frame.setFillRule(Qt::OddEvenFill);
    painter.fillPath(frame, color);
}

// Returns a square image measured in device pixels with no ratio set on it; cached() sets the
// ratio on the pixmap. The three ways of drawing are tried in turn: the brand mark, the drawing in
// code, then the SVG file.
QImage render(Symbol symbol, const QColor &color, int pixels, qreal devicePixelRatio)
{
    // 14 pixels at a ratio of 1.25 make 17.5, rounded to 18. The lower bound of 1 keeps the image
    // from being null when the size is zero.
    const int side = qMax(1, qRound(pixels * devicePixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    const Entry &e = entry(symbol);
    // These two have no file, so they must be caught before the test for one below; drawInCode()
    // has no case for them and would leave the image empty.
    if (symbol == Symbol::Rectangle3Group || symbol == Symbol::Rectangle3GroupFill) {
        image = BrandMark::image(pixels, color, devicePixelRatio);
        // Put back to 1 so that this image counts in device pixels like the others. renderFitted()
        // crops and scales by pixels and relies on that.
        image.setDevicePixelRatio(1.0);
        return image;
    }

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!e.file) {
        // Maps the 16-unit grid onto the image: at a side of 32 each unit covers 2 pixels.
        painter.scale(side / 16.0, side / 16.0);
        drawInCode(painter, symbol, color);
        return image;
    }

    const QString path = state().root + QLatin1Char('/') + QLatin1String(e.file) + QStringLiteral("-symbolic.svg");
    QSvgRenderer renderer;
    if (!QFile::exists(path) || !renderer.load(path) || !renderer.isValid()) {
        // Logged once per symbol, since a new colour or size would otherwise repeat the same
        // message. The fallback is still drawn each time, so callers get a visible image.
        if (!state().reportedMissing.contains(int(symbol))) {
            state().reportedMissing.insert(int(symbol));
            Log::app().error(QStringLiteral("Symbol image %1 for \"%2\" could not be read; drawing a placeholder")
                                 .arg(path, QLatin1String(e.name)));
        }
        painter.scale(side / 16.0, side / 16.0);
        drawPlaceholder(painter, color);
        return image;
    }
    renderer.render(&painter, QRectF(0, 0, side, side));
    // Only the image's alpha counts: the colour is ours.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn keeps the new colour in proportion to the alpha already there: a half-covered edge
    // pixel becomes the colour at half strength and an empty one stays empty. This is how one file
    // serves all colours.
    painter.fillRect(QRect(0, 0, side, side), color);
    return image;
}

} // namespace

const QList<Symbol> &all()
{
    // Built from the table on the first call and then shared, so the order is that of the rows.
    static const QList<Symbol> list = [] {
        QList<Symbol> symbols;
        for (const Entry &e : entries)
            symbols.append(e.symbol);
        return symbols;
    }();
    return list;
}

QString name(Symbol symbol)
{
    return QLatin1String(entry(symbol).name);
}

// Empty for a symbol drawn in code. Otherwise the name without its folder,
// "edit-find-symbolic.svg" for MagnifyingGlass; the ending must match the one render() uses.
QString fileName(Symbol symbol)
{
    const Entry &e = entry(symbol);
    return e.file ? QLatin1String(e.file) + QStringLiteral("-symbolic.svg") : QString();
}

namespace {

// The symbol drawn at its full height and width, centred: its drawing's own margins trimmed.
QImage renderFitted(Symbol symbol, const QColor &color, int pixels, qreal devicePixelRatio)
{
    // Drawn large, so the drawing's extent is measured finely and the scaled result stays smooth.
    constexpr int oversample = 4;
    // The conversion guarantees 32 bits per pixel, which reading the lines as QRgb below depends
    // on. For 16 pixels at a ratio of 2 this image is 128 on a side and the result 32.
    const QImage large = render(symbol, color, pixels * oversample, devicePixelRatio)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Start values that any drawn pixel will replace. If none is found, right stays -1, the test
    // after the loops fails and the result is a transparent image.
    int left = large.width(), top = large.height(), right = -1, bottom = -1;
    for (int y = 0; y < large.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(large.constScanLine(y));
        for (int x = 0; x < large.width(); ++x) {
            // Any trace of alpha counts as drawn, so the soft edges of the drawing are not
            // cropped.
            if (qAlpha(line[x]) == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    const int side = qMax(1, qRound(pixels * devicePixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (right >= left) {
        // Built from two corner points, which QRect treats as both included, so the last drawn row
        // and column are kept.
        const QRect drawn(QPoint(left, top), QPoint(right, bottom));
        const QImage scaled
            = large.copy(drawn).scaled(QSize(side, side), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&image);
        // The aspect ratio is kept, so the shorter side leaves room that is split evenly: an
        // extent of 100 by 50 becomes 32 by 16 in a 32-pixel square, drawn 8 down from the top.
        painter.drawImage(QPoint((side - scaled.width()) / 2, (side - scaled.height()) / 2), scaled);
    }
    return image;
}

// One pixmap per kind of drawing, symbol, colour, size and ratio, made once.
QPixmap cached(QLatin1String kind, Symbol symbol, const QColor &color, int pixels, qreal devicePixelRatio,
    QImage (*draw)(Symbol, const QColor &, int, qreal))
{
    // An example key is "plain/0/ff202020/16/2". The colour is padded to eight hex digits and
    // includes alpha, so translucent inks are kept apart. `kind` has to differ for each drawing
    // function, or one would be given the other's pixmaps.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(kind)
                            .arg(int(symbol))
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(pixels)
                            .arg(devicePixelRatio);
    auto found = state().made.constFind(key);
    if (found != state().made.constEnd())
        return *found;
    QPixmap made = QPixmap::fromImage(draw(symbol, color, pixels, devicePixelRatio));
    // Tells Qt that 32 device pixels at a ratio of 2 stand for 16 logical ones; without it the
    // symbol would be laid out at twice its size.
    made.setDevicePixelRatio(devicePixelRatio);
    state().made.insert(key, made);
    return made;
}

} // namespace

QPixmap pixmap(Symbol symbol, const QColor &color, int pixels, qreal devicePixelRatio)
{
    return cached(QLatin1String("plain"), symbol, color, pixels, devicePixelRatio, render);
}

QPixmap fitted(Symbol symbol, const QColor &color, int pixels, qreal devicePixelRatio)
{
    return cached(QLatin1String("fitted"), symbol, color, pixels, devicePixelRatio, renderFitted);
}

// The cache key does not contain the root, so pixmaps made from the old one must be dropped.
// Clearing the reported set lets a missing image be logged again under the new root.
void setResourceRootForTesting(const QString &root)
{
    state().root = root;
    state().made.clear();
    state().reportedMissing.clear();
}

} // namespace Symbols
