#pragma once

#include <QWidget>

// Takes a widget off a page that is being rebuilt from a signal that one of its own controls may
// have sent: hidden and nameless at once (so no lookup by name finds it), deleted once control
// is back in the event loop. It keeps its parent, which deletes it should that come first.
inline void retireWidget(QWidget *widget)
{
    widget->hide();
    widget->setObjectName(QString());
    for (QObject *child : widget->findChildren<QObject *>())
        child->setObjectName(QString());
    widget->deleteLater();
}
