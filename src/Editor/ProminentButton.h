#pragma once

#include <QPushButton>

class QPainter;

// A push button in the prominent look: white text and icon on a rounded fill of the window's
// accent, which it follows when the look or the accent changes.
class ProminentButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ProminentButton(const QString &text, QWidget *parent = nullptr);

    // Paints `button` in the prominent look, whatever its class: a panel the toolkit builds (the
    // file panel's accept button) takes the look by painting its button with this.
    static void paint(QPainter &painter, const QPushButton &button);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followAccent();

    bool m_followingAccent = false;
};
