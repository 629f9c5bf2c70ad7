#pragma once

#include <QAccessibleWidget>

// A widget that holds the controls of one record (a scene's row, an app rule's card, a profile's
// card, a display's section), as the accessibility tree shows it: a group named by its record, so
// that a reader entering it says whose "Run" or "Delete" comes next, and a voice or a script can
// pick the one of many alike controls by the group that holds it.
class DSGroupAccessible : public QAccessibleWidget
{
public:
    explicit DSGroupAccessible(QWidget *group);

    // Makes `group` such a group, named `name`; called again, renames it. Mark it before anything
    // asks the tree for it.
    static void mark(QWidget *group, const QString &name);
};
