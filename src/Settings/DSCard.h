#pragma once

#include <QFrame>
#include <QPointer>

class QVBoxLayout;

// A card: the content inset by `padding` on every edge, on a rounded control-background panel
// with a faint border and a soft shadow. It spans the width it is given; its content keeps to the
// leading edge and it is as tall as the content.
class DSCard : public QFrame
{
    Q_OBJECT
public:
    explicit DSCard(qreal padding, QWidget *parent = nullptr);

    // Where the content goes.
    QVBoxLayout *contentLayout() const { return m_content; }
    qreal padding() const { return m_padding; }

    // Paints a highlight behind `row` (a widget inside the card) at `strength` 0…1; none clears it.
    void setHighlightedRow(QWidget *row, qreal strength = 1.0);
    QWidget *highlightedRow() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_padding;
    QVBoxLayout *m_content;
    QPointer<QWidget> m_highlighted;
    qreal m_highlightStrength = 0;
};
