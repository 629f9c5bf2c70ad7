#pragma once

#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

// The layout editor's file panels: the desktop's own where its platform theme offers one (its
// portal, or its file dialog), else the toolkit's in the program's style. Each opens window-modal
// over `parent` and returns at once; the callback runs once when the panel closes, however it is closed, and
// the panel deletes itself afterwards.
namespace LayoutFileDialogs {

// "Import Layouts": one existing JSON file. `done` gets its path, or an empty text when the
// panel was cancelled.
QFileDialog *openImportPanel(QWidget *parent, std::function<void(const QString &path)> done);

// "Export Layouts": proposes `proposedName` with the ".json" extension, which is also added to
// a name typed without one where that makes a regular file (ExportPanel); asks before
// replacing a file. `done` gets the path, or an empty
// text when cancelled.
QFileDialog *openExportPanel(
    QWidget *parent, const QString &proposedName, std::function<void(const QString &path)> done);

} // namespace LayoutFileDialogs
