#pragma once

#include <QString>

class DSToggle;
class QWidget;

// A switch with its title and the line under it, the switch at the trailing edge; the title
// names the switch for screen readers and the line describes it.
QWidget *switchRow(DSToggle *toggle, const QString &title, const QString &detail, QWidget *parent);
