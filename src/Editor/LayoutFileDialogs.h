#pragma once

#include <QString>

#include <functional>

class QFileDialog;
class QMessageBox;
class QWidget;

// The layout editor's file panels and its error alert. Each opens window-modal over `parent`
// and returns at once; the callback runs once when the panel closes, however it is closed, and
// the panel deletes itself afterwards.
namespace LayoutFileDialogs {

// "Import Layouts": one existing JSON file. `done` gets its path, or an empty text when the
// panel was cancelled.
QFileDialog *openImportPanel(QWidget *parent, std::function<void(const QString &path)> done);

// "Export Layouts": proposes `proposedName` with the ".json" extension, which is also added to
// a name typed without one; asks before replacing a file. `done` gets the path, or an empty
// text when cancelled.
QFileDialog *openExportPanel(
    QWidget *parent, const QString &proposedName, std::function<void(const QString &path)> done);

// "Couldn't import layouts", for import and export failures alike, with `message` as plain
// text and "OK" as its only button.
QMessageBox *showError(QWidget *parent, const QString &message, std::function<void()> closed = {});

} // namespace LayoutFileDialogs
