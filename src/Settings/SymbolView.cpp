/*
 * Paints one symbol at a fixed square size, choosing its colour at each paint so that a tone
 * follows the palette.
 */
#include "Settings/SymbolView.h"

#include "Settings/DesignSystem.h"

#include <QPainter>

SymbolView::SymbolView(Symbol symbol, int pixels, DSLabel::Tone tone, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_pixels(pixels)
    , m_tone(tone)
{
    setFixedSize(pixels, pixels);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// A valid colour takes precedence over the tone; an invalid one brings the tone back.
void SymbolView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QColor color = m_color;
    if (!color.isValid()) {
        switch (m_tone) {
        case DSLabel::Tone::Primary:
        case DSLabel::Tone::Custom: // no custom colour given yet
            color = DS::primary(palette());
            break;
        case DSLabel::Tone::Secondary:
            color = DS::secondary(palette());
            break;
        case DSLabel::Tone::Tertiary:
            color = DS::tertiary(palette());
            break;
        case DSLabel::Tone::Accent:
            color = DS::accent(palette());
            break;
        }
    }
    QPainter painter(this);
    // The pixmap is made for this widget's pixel ratio, so it covers the widget exactly and stays
    // sharp on scaled screens.
    painter.drawPixmap(0, 0, Symbols::pixmap(m_symbol, color, m_pixels, devicePixelRatioF()));
}
