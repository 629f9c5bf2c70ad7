#pragma once

#include <QPushButton>

// A push button in the prominent look: white text and icon on a rounded fill of the window's
// accent, which it follows when the look or the accent changes.
class ProminentButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ProminentButton(const QString &text, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followAccent();

    bool m_followingAccent = false;
};
