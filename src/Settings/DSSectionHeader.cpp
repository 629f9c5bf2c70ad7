/*
 * Lays out an icon tile beside a column with the title and, if given, a subtitle. The tile keeps
 * its own symbol and tint and paints from them, so setIcon() has to update both the header's
 * record and the tile.
 */
#include "Settings/DSSectionHeader.h"

#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int tileSide = 30;

class IconTile : public QWidget
{
public:
    IconTile(Symbol symbol, QWidget *parent)
        : QWidget(parent)
        , m_symbol(symbol)
    {
        setFixedSize(tileSide, tileSide);
    }

    void setLook(Symbol symbol, DSSectionHeader::Tint tint)
    {
        m_symbol = symbol;
        m_tint = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = m_tint ? m_tint(palette()) : DS::accent(palette());
        painter.fillPath(DS::Shape::rounded(9).path(rect()), DS::withOpacity(tint, 0.14));
        const int side = 16;
        const QPixmap glyph = Symbols::pixmap(m_symbol, tint, side, devicePixelRatioF());
        // Centres the glyph: (30 - 16) / 2 leaves 7 px on each side.
        painter.drawPixmap(QPoint((width() - side) / 2, (height() - side) / 2), glyph);
    }

private:
    Symbol m_symbol;
    DSSectionHeader::Tint m_tint = nullptr;
};

} // namespace

DSSectionHeader::DSSectionHeader(
    Symbol icon, const QString &title, const std::optional<QString> &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_tile(new IconTile(icon, this))
    , m_title(new DSLabel(title, DS::cardTitle(), DSLabel::Tone::Primary, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    // The title's line sits on the tile's centre line; a subtitle runs on below both.
    const int lift = qMax(0, (tileSide - m_title->sizeHint().height() + 1) / 2);
    // For a title 20 px high the lift is (30 - 20 + 1) / 2 = 5. A title taller than the tile gets
    // 0 and starts level with its top.
    texts->setContentsMargins(0, lift, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    // An empty string still makes a label; a missing value leaves m_subtitle null.
    if (subtitle) {
        m_subtitle = new DSLabel(*subtitle, DS::helper(), DSLabel::Tone::Secondary, this);
        m_subtitle->setWrapping(true);
        texts->addWidget(m_subtitle);
    }
    // Takes up spare height, so the title stays level with the tile.
    texts->addStretch(1);
    row->addLayout(texts, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DSSectionHeader::setIcon(Symbol icon, Tint tint)
{
    m_icon = icon;
    // The header knows the tile as a plain QWidget because IconTile is local to this file. The
    // constructor always creates an IconTile, which makes the cast valid.
    static_cast<IconTile *>(m_tile)->setLook(icon, tint);
}
