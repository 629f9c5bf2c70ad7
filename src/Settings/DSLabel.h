#pragma once

#include <QLabel>

// A plain-text label in one of the design system's text tones. The tone is worked out from the
// surrounding palette whenever it changes, so the label follows light and dark.
class DSLabel : public QLabel
{
    Q_OBJECT
public:
    enum class Tone {
        Primary,
        Secondary, // explanations and captions: 4.5:1 on every ground
        Tertiary, // disabled and placeholder-like text: 3:1
        Accent, // the accent as text
        Custom, // the colour given to setCustomColor
    };

    explicit DSLabel(const QString &text, const QFont &font, Tone tone = Tone::Primary, QWidget *parent = nullptr);

    Tone tone() const { return m_tone; }
    void setTone(Tone tone);
    // Shows the text in `color` whatever the look (a status colour, for instance).
    void setCustomColor(const QColor &color);

    // Wraps onto as many lines as the text needs, never cut off.
    void setWrapping(bool wrap);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTone();

    Tone m_tone;
    QColor m_custom;
    bool m_applying = false;
};
