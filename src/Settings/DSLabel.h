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
        Secondary, // primary 55 %
        Tertiary, // primary 30 %
        Accent,
    };

    explicit DSLabel(const QString &text, const QFont &font, Tone tone = Tone::Primary, QWidget *parent = nullptr);

    Tone tone() const { return m_tone; }
    void setTone(Tone tone);

    // Wraps onto as many lines as the text needs, never cut off.
    void setWrapping(bool wrap);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTone();

    Tone m_tone;
    bool m_applying = false;
};
