#pragma once

#include <QLineEdit>

// The layout's name as the editor's title, which is also where it is renamed. At rest it reads as
// a title; the pointer over it draws a frame, and a click (or the focus) turns it into a field,
// so it shows that the name can be typed over. Its width follows the name, so the frame hugs it.
class LayoutTitleField : public QLineEdit
{
    Q_OBJECT
public:
    explicit LayoutTitleField(QWidget *parent = nullptr);

    // How it is drawn now: as the title, framed under the pointer, or as a field.
    enum class Look { Title, Framed, Field };
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The room between the frame and the name, on each side: the name sits this far inside the
    // field's left edge in every look, so it never moves as the look changes.
    static constexpr int padding = 8;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};
