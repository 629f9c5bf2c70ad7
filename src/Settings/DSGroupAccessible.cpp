/*
 * Turns marked widgets into groups in the accessibility tree: mark() sets a property on the
 * widget, and the factory it registers once answers only for widgets carrying that property.
 */
#include "Settings/DSGroupAccessible.h"

#include <QWidget>

namespace {

const char *const groupProperty = "paneloomAccessibleGroup";

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Null leaves the object to the other factories, so unmarked widgets keep their usual
    // interface.
    return widget && widget->property(groupProperty).toBool() ? new DSGroupAccessible(widget) : nullptr;
}

} // namespace

DSGroupAccessible::DSGroupAccessible(QWidget *group)
    : QAccessibleWidget(group, QAccessible::Grouping)
{ }

void DSGroupAccessible::mark(QWidget *group, const QString &name)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    group->setProperty(groupProperty, true);
    if (group->accessibleName() != name)
        group->setAccessibleName(name);
}
