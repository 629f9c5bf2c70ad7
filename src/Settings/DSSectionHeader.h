#pragma once

#include "Settings/Symbols.h"

#include <QWidget>

#include <optional>

class DSLabel;

// A card's heading: an accent icon tile, the title and an optional subtitle that wraps onto as
// many lines as it needs. The title's line is centred on the tile.
class DSSectionHeader : public QWidget
{
    Q_OBJECT
public:
    DSSectionHeader(Symbol icon, const QString &title, const std::optional<QString> &subtitle = std::nullopt,
        QWidget *parent = nullptr);

    Symbol icon() const { return m_icon; }
    // The colour of a tile that shows a state (green, orange) rather than the accent: worked out
    // from the palette at each paint, so it follows the look.
    using Tint = QColor (*)(const QPalette &);
    // Shows `icon` on the tile, in `tint` (the accent when none).
    void setIcon(Symbol icon, Tint tint = nullptr);
    DSLabel *titleLabel() const { return m_title; }
    // Null without a subtitle.
    DSLabel *subtitleLabel() const { return m_subtitle; }
    QWidget *iconTile() const { return m_tile; }

private:
    Symbol m_icon;
    QWidget *m_tile;
    DSLabel *m_title;
    DSLabel *m_subtitle = nullptr;
};
