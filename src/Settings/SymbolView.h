#pragma once

#include "Settings/DSLabel.h"
#include "Settings/Symbols.h"

#include <QWidget>

// A symbol drawn at a fixed size in one of the text tones or in a fixed colour, following the
// palette; decorative, so hidden from screen readers.
class SymbolView : public QWidget
{
public:
    SymbolView(Symbol symbol, int pixels, DSLabel::Tone tone, QWidget *parent = nullptr);
    // A fixed colour instead of a tone (the orange of warnings).
    void setColor(const QColor &color);

    QSize sizeHint() const override { return QSize(m_pixels, m_pixels); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Symbol m_symbol;
    int m_pixels;
    DSLabel::Tone m_tone;
    QColor m_color;
};
