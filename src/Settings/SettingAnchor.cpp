#include "Settings/SettingAnchor.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr char anchorProperty[] = "settingAnchor";
}

namespace SettingAnchor {

void mark(QWidget &widget, const QString &id)
{
    widget.setProperty(anchorProperty, id);
}

QString id(const QWidget &widget)
{
    return widget.property(anchorProperty).toString();
}

QWidget *find(QWidget &root, const QString &anchor)
{
    if (id(root) == anchor)
        return &root;
    for (QWidget *child : root.findChildren<QWidget *>()) {
        if (id(*child) == anchor)
            return child;
    }
    return nullptr;
}

} // namespace SettingAnchor
