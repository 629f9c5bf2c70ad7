#pragma once

#include "Models/Zone.h"

#include <QMenu>

class LayoutEditorState;

// The menu of a zone tile on the canvas: rename, "Resize to" presets, duplicate and delete. Every
// command acts on the zone it was opened on, selected or not. Opening it ends a zone drag.
class ZoneContextMenu : public QMenu
{
    Q_OBJECT
public:
    ZoneContextMenu(LayoutEditorState &state, const Zone &zone, qsizetype layoutIdx, QWidget *parent = nullptr);

    QMenu *resizeMenu() const { return m_resize; }

private:
    QMenu *m_resize = nullptr;
};
