/*
 * Colours a label by writing the tone's colour into the label's own palette. The setters and
 * changes of palette, parent or font end in applyTone(), which works the colour out afresh from
 * the parent's palette.
 */
#include "Settings/DSLabel.h"

#include "Settings/DesignSystem.h"

#include <QEvent>

DSLabel::DSLabel(const QString &text, const QFont &font, Tone tone, QWidget *parent)
    : QLabel(parent)
    , m_tone(tone)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    applyTone();
}

void DSLabel::setTone(Tone tone)
{
    m_tone = tone;
    applyTone();
}

void DSLabel::setCustomColor(const QColor &color)
{
    m_custom = color;
    m_tone = Tone::Custom;
    applyTone();
}

void DSLabel::setWrapping(bool wrap)
{
    setWordWrap(wrap);
    QSizePolicy policy = sizePolicy();
    // A wrapped label's height depends on its width, so the layout has to ask for it; Minimum then
    // keeps the layout from squeezing the label below its hint.
    policy.setHeightForWidth(wrap);
    policy.setVerticalPolicy(wrap ? QSizePolicy::Minimum : QSizePolicy::Preferred);
    setSizePolicy(policy);
}

void DSLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // The font counts because the secondary tone is worked out from it.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange
        || event->type() == QEvent::FontChange)
        applyTone();
}

void DSLabel::applyTone()
{
    // The setPalette() below sends a PaletteChange that comes back here through changeEvent(); the
    // flag stops that loop.
    if (m_applying)
        return;
    m_applying = true;
    // The surrounding palette, not our own: ours holds the tone we set last time.
    const QPalette around = parentWidget() ? parentWidget()->palette() : QPalette();
    QColor color;
    switch (m_tone) {
    case Tone::Primary:
        color = DS::primary(around);
        break;
    case Tone::Secondary:
        color = DS::secondary(around, font());
        break;
    case Tone::Tertiary:
        color = DS::tertiary(around);
        break;
    case Tone::Accent:
        color = DS::accentText(around);
        break;
    case Tone::Custom:
        color = m_custom;
        break;
    }
    QPalette own = palette();
    own.setColor(QPalette::WindowText, color);
    own.setColor(QPalette::Text, color);
    setPalette(own);
    m_applying = false;
}
