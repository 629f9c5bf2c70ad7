/*
 * Builds a fixed-width column: a title, a map of clickable zones or a note when there are none, a
 * row of preset buttons and, if asked for, a keyboard hint. Each tile and button carries a
 * rectangle in fractions of the display, and a click passes it unchanged to the one onSnap
 * callback. The accent goes into the view's palette, which the children inherit and read when they
 * paint, so no colour is handed down to them. Tiles are placed by hand from their fractions, while
 * the rest is left to layouts.
 */
#include "Overlay/SnapGridView.h"

#include "Localization/L10n.h"
#include "Localization/PlainText.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

DSLabel *captionLabel(const QString &text, QWidget *parent)
{
    return new DSLabel(text, DS::caption(), DSLabel::Tone::Secondary, parent);
}

// One zone of the mini-map: a tinted rounded tile with its number, which deepens under the
// pointer and further while pressed.
class ZoneTile final : public QAbstractButton
{
public:
    ZoneTile(int index, const QRectF &rect, QWidget *parent)
        : QAbstractButton(parent)
        , m_number(index + 1)
        , m_rect(rect)
    {
        // Widget geometry is whole pixels, so it grows outwards to contain the tile; m_rect keeps
        // the exact fractions for painting.
        setGeometry(rect.toAlignedRect());
        setAccessibleName(L10n::text("Zone %1").arg(m_number));
        // Both Tab and a click can focus the tile, and paintEvent then adds a ring.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Repainted as the pointer comes and goes.
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Brings the exact rectangle into the tile's own coordinates: a tile at x 10.4 has its
        // widget at 10 and paints from 0.4, so the gaps between tiles stay even.
        const QRectF r = m_rect.translated(-QPointF(geometry().topLeft()));
        const QColor tint = DS::accent(palette());
        const DS::Shape shape = DS::Shape::rounded(4);
        const bool hovered = underMouse();
        // Pressed is tested before hovered, since a pressed tile is normally under the pointer
        // too.
        painter.fillPath(shape.path(r), DS::withOpacity(tint, isDown() ? 0.42 : hovered ? 0.34 : 0.22));
        const double edge = hovered || isDown() ? 1.5 : 1;
        // The edge is the tile's path less the same path drawn in by the edge width. It thus lies
        // wholly inside the tile, where a pen centred on the outline would lose its outer half to
        // the widget's bounds.
        painter.fillPath(shape.path(r) - shape.path(r.adjusted(edge, edge, -edge, -edge)),
            DS::withOpacity(tint, hovered || isDown() ? 1.0 : 0.6));
        if (hasFocus()) {
            painter.setPen(QPen(tint, 2));
            painter.drawPath(shape.strokePath(r, 2));
        }
        painter.setFont([] {
            QFont font = DS::caption2();
            font.setWeight(QFont::Medium);
            return font;
        }());
        // Full-strength ink: the tint under it takes away what a quieter tone would need.
        painter.setPen(DS::primary(palette()));
        painter.drawText(r, Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    QRectF m_rect;
};

// The zones of a layout, scaled into the map.
class ZoneMiniMap final : public QWidget
{
public:
    ZoneMiniMap(const QList<Zone> &zones, const std::function<void(const QRectF &)> &onSnap, QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(SnapGridView::miniMapSize);
        // Later zones lie above earlier ones, as later children do.
        for (int i = 0; i < zones.size(); ++i) {
            auto *tile
                = new ZoneTile(i, SnapGridView::tileRect(zones[i].rect, QSizeF(SnapGridView::miniMapSize)), this);
            const QRectF rect = zones[i].rect;
            // The callback is captured by value: onSnap refers to a temporary made for the
            // constructor call, which is gone long before a click comes.
            connect(tile, &QAbstractButton::clicked, this, [onSnap, rect] { onSnap(rect); });
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(DS::Shape::rounded(7).path(QRectF(rect())), DS::withOpacity(DS::secondary(palette()), 0.12));
    }
};

// A bordered button whose label is a small picture of the part of the display it fills.
class QuickActionButton final : public QPushButton
{
public:
    QuickActionButton(const SnapGridView::QuickAction &action, QWidget *parent)
        : QPushButton(parent)
        , m_rect(action.rect)
    {
        // The symbol serves only as the object's name here; the picture is painted from m_rect.
        setObjectName(action.symbol);
        setAccessibleName(action.title);
        setToolTip(PlainText::toolTip(action.title));
        setMinimumHeight(30);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The button has no text to measure, so its size is stated outright: 40 px wide by preference,
    // 24 at the least, and wider when the row has room.
    QSize sizeHint() const override { return QSize(40, 30); }
    QSize minimumSizeHint() const override { return QSize(24, 30); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The style draws the bordered button first, with an empty label, and the glyph goes on
        // top.
        QPushButton::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 17 px glyph: the display's outline with the picked part filled.
        const QRectF glyph(QPointF(width() / 2.0 - 9, height() / 2.0 - 6.5), QSizeF(18, 13));
        // The fractions scale to the 18 by 13 glyph: for the right half, x 0.5 and width 0.5 give
        // a part that starts 9 px in and is 9 px wide.
        const QRectF part(glyph.x() + m_rect.x() * glyph.width(), glyph.y() + m_rect.y() * glyph.height(),
            m_rect.width() * glyph.width(), m_rect.height() * glyph.height());
        const QColor ink = DS::primary(palette());
        painter.fillPath(DS::Shape::rounded(2.5).path(part), DS::accent(palette()));
        painter.setPen(QPen(ink, 1.5));
        // Drawn after the fill, so the outline stays whole where the part touches the display's
        // edge.
        painter.drawPath(DS::Shape::rounded(3).strokePath(glyph, 1.5));
    }

private:
    QRectF m_rect;
};

} // namespace

const QList<SnapGridView::QuickAction> &SnapGridView::quickActions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QList<QuickAction> all{
        {L10n::text("Left Half"), QStringLiteral("rectangle.lefthalf.filled"), QRectF(0, 0, 0.5, 1)},
        {L10n::text("Right Half"), QStringLiteral("rectangle.righthalf.filled"), QRectF(0.5, 0, 0.5, 1)},
        {L10n::text("Top Half"), QStringLiteral("rectangle.tophalf.filled"), QRectF(0, 0, 1, 0.5)},
        {L10n::text("Bottom Half"), QStringLiteral("rectangle.bottomhalf.filled"), QRectF(0, 0.5, 1, 0.5)},
        {L10n::text("Maximize"), QStringLiteral("rectangle.fill"), QRectF(0, 0, 1, 1)},
    };
    return all;
}

QRectF SnapGridView::tileRect(const QRectF &zoneRect, const QSizeF &mapSize)
{
    // Each tile gives up 3 px in both directions and stays centred on its zone, so neighbours
    // stand 3 px apart. In a 200 by 100 map the left half becomes 97 by 97 at (1.5, 1.5), and the
    // right half starts at x 101.5. The floor of 2 keeps a very small zone from getting a zero or
    // negative size.
    const double w = std::max(mapSize.width() * zoneRect.width() - 3, 2.0);
    const double h = std::max(mapSize.height() * zoneRect.height() - 3, 2.0);
    const QPointF centre(zoneRect.center().x() * mapSize.width(), zoneRect.center().y() * mapSize.height());
    return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

SnapGridView::SnapGridView(const std::optional<QString> &layoutName, const QList<Zone> &zones,
    const std::optional<QColor> &accent, bool showsKeyboardHint, std::function<void(const QRectF &)> onSnap,
    QWidget *parent)
    : QWidget(parent)
    , m_onSnap(std::move(onSnap))
{
    // Only the highlight colour is replaced; without an accent the inherited palette stays as it
    // is.
    if (accent) {
        QPalette tinted = palette();
        tinted.setColor(QPalette::Highlight, *accent);
        setPalette(tinted);
    }
    // Tiles and buttons share this one way out. The check matters because calling an empty
    // std::function throws; with no callback a click does nothing.
    const auto pick = [this](const QRectF &rect) {
        if (m_onSnap)
            m_onSnap(rect);
    };

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);
    setFixedWidth(fixedWidth);

    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(2);
    auto *title = new DSLabel(
        L10n::text("snapGrid.title", "Snap Focused Window"), DS::headline(), DSLabel::Tone::Primary, this);
    titleBlock->addWidget(title);
    // An absent name adds no label at all, so no empty line is left under the title.
    if (layoutName)
        titleBlock->addWidget(captionLabel(*layoutName, this));
    stack->addLayout(titleBlock);

    if (!zones.isEmpty()) {
        stack->addWidget(new ZoneMiniMap(zones, pick, this));
    } else {
        DSLabel *none = captionLabel(L10n::text("This display has no layout bound — use the shortcuts below."), this);
        // The sentence has to fit the fixed width, which it can do only by breaking into lines.
        none->setWrapping(true);
        stack->addWidget(none);
    }

    stack->addWidget(captionLabel(L10n::text("Halves & Maximize"), this));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    for (const QuickAction &action : quickActions()) {
        auto *button = new QuickActionButton(action, this);
        const QRectF rect = action.rect;
        // This view is the connection's context, so the connection ends with it and the pointer
        // held in pick is not used afterwards.
        connect(button, &QAbstractButton::clicked, this, [pick, rect] { pick(rect); });
        // Equal stretch shares the spare width evenly among the buttons.
        row->addWidget(button, 1);
    }
    stack->addLayout(row);

    // Adds the text alone; it sets up no shortcut.
    if (showsKeyboardHint) {
        DSLabel *hint = captionLabel(L10n::text("Press 1–9 to snap · Esc to close"), this);
        hint->setAlignment(Qt::AlignCenter);
        stack->addWidget(hint);
    }
}
