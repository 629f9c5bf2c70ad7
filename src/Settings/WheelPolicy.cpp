#include "Settings/WheelPolicy.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>

void WheelPolicy::install()
{
    static WheelPolicy *installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new WheelPolicy(qApp);
    qApp->installEventFilter(installed);
}

bool WheelPolicy::changesValue(const QWidget *widget)
{
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const QTabBar *>(widget))
        return true;
    // A scroll bar's value is where the page stands: the wheel is there to move it.
    return qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget);
}

bool WheelPolicy::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::Polish:
        // The toolkit gives pickers and number fields the focus when the wheel turns over them,
        // after which the wheel would change them; the same control taken by Tab or a click is
        // focused all the same.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    case QEvent::Wheel:
        if (changesValue(widget) && widget->isEnabled() && !widget->hasFocus()) {
            // Refused, and so passed on by the toolkit to the parents in turn: the scroll area
            // holding the control scrolls, or a scroll area around that one once it is at its end.
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}
