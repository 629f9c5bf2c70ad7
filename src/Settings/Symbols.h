#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>

// The symbols the views show, named after the symbol names the views ask for. Most are symbolic
// images kept in the program's resources, so the user's icon theme never changes them; the rest
// are drawn here.
enum class Symbol {
    MagnifyingGlass,
    XmarkCircleFill,
    GearshapeFill,
    Gear,
    SliderHorizontal3,
    PaintpaletteFill,
    Command,
    CommandSquareFill,
    SquareGrid2x2Fill,
    SquareGrid3x3,
    RectangleOnRectangleAngled,
    RectangleOnRectangleAngledFill,
    Display2,
    RectangleStackFill,
    LockShieldFill,
    CheckmarkShieldFill,
    ExclamationmarkShieldFill,
    Stethoscope,
    PowerCircleFill,
    RectangleDashedAndPaperclip,
    HandDraw,
    RectangleSplit2x1Fill,
    EyeCircleFill,
    ExclamationmarkTriangle,
    ExclamationmarkTriangleFill,
    CheckmarkCircleFill,
    CheckmarkSealFill,
    SquareSplit2x2Fill,
    WandAndStars,
    Sparkles,
    ArrowClockwise,
    Hourglass,
    AppBadgeCheckmark,
    Plus,
    Trash,
    Pencil,
    Display,
    RectangleOnRectangleSlash,
    CameraViewfinder,
    PlayRectangle,
    PlayRectangleFill,
    EllipsisCircle,
    ChevronRight,
    ArrowUpRightSquareFill,
    ArrowUpLeftAndArrowDownRightSquareFill,
    ArrowDownRightAndArrowUpLeftSquareFill,
    MacWindow,
    ArrowUturnBackward,
    ArrowUturnForward,
    SquareAndArrowUpOnSquare,
    // Drawn in code.
    Rectangle3Group,
    Rectangle3GroupFill,
    SquaresBelowRectangle,
    RectangleInsetFilled,
    RectangleSplit3x1Fill,
    CircleLefthalfFilled,
    ArrowLeftAndRightSquare,
    ArrowLeftAndRightSquareFill,
    DocOnDoc,
    SquareAndArrowDown,
    PlusRectangle,
    Aspectratio,
    InfoCircleFill,
    BubbleLeftFill,
    Folder,
};

namespace Symbols {

// Every symbol, in declared order.
const QList<Symbol> &all();

// The symbol's name as the views know it, such as "gearshape.fill".
QString name(Symbol symbol);

// The resource file a symbol is read from, empty for the symbols drawn in code.
QString fileName(Symbol symbol);

// The symbol `pixels` × `pixels` (device-independent) at `devicePixelRatio`, in `color` with the
// image's own alpha. Made once per symbol, colour, size and ratio. A symbol whose file cannot be
// read is drawn as a plain placeholder, and that is logged once per symbol.
QPixmap pixmap(Symbol symbol, const QColor &color, int pixels, qreal devicePixelRatio = 1.0);

// The symbol `pixels` × `pixels` like pixmap(), with its drawn part scaled so that its longer side
// spans the whole square and centred there. The images leave different margins around their
// drawings, so symbols shown side by side (the settings sidebar) take this to come out one size
// and on one centre line.
QPixmap fitted(Symbol symbol, const QColor &color, int pixels, qreal devicePixelRatio = 1.0);

// Tests read the images from another folder (or from none); also forgets what was made.
void setResourceRootForTesting(const QString &root);

} // namespace Symbols
