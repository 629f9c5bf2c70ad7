#pragma once

#include <QObject>

class QWidget;

// How the mouse wheel treats the controls that hold a value (pickers, number fields, sliders,
// tab rows), the same for every window of the program: a wheel turned over such a control
// scrolls whatever holds it, unless the control has the keyboard focus, so reading down a page
// with the wheel never changes a setting on the way. A focused control still takes the wheel. The
// wheel never gives a control the focus: only a click or Tab does.
class WheelPolicy : public QObject
{
    Q_OBJECT
public:
    // Applies the policy to the running application, to the widgets made afterwards; later calls
    // do nothing. Call it before the first window is made.
    static void install();

    // Whether a wheel over `widget` would change the value it holds.
    static bool changesValue(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
