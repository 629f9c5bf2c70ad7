#pragma once

#include <QColor>
#include "Editor/NameOnlyFileIcons.h"

class QFileDialog;

// The pictures of the toolkit's own file panel, taken from the desktop's icon theme (the
// freedesktop Adwaita theme where the desktop sets none) in their one-colour forms and tinted from
// the panel's palette, so the panel matches the program's symbols in the light and the dark look.
// Folders take the accent, everything else the quiet text tone. Kinds are still told from names
// alone.
class FilePanelIcons : public NameOnlyFileIcons
{
public:
    explicit FilePanelIcons(const QPalette &palette);

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;

    // The theme's one-colour picture `name` ("go-up", looked up as "go-up-symbolic") in `color`;
    // null when no theme has it.
    static QIcon tinted(const QString &name, const QColor &color);

    // Gives `panel` (the toolkit's own) these pictures for its files and places and for its
    // buttons (back, forward, up, new folder, list and detail views).
    static void dress(QFileDialog *panel);

private:
    // Made here, on the main thread: the file model asks for pictures from its own thread, where
    // no picture may be drawn.
    QIcon m_computer;
    QIcon m_desktop;
    QIcon m_trash;
    QIcon m_network;
    QIcon m_drive;
    QIcon m_folderIcon;
    QIcon m_home;
    QIcon m_file;
};
