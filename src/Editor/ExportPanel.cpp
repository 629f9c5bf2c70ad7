#include "Editor/ExportPanel.h"

#include "Editor/ExportDestination.h"

#include <QFileInfo>

ExportPanel::ExportPanel(QWidget *parent, const QString &title, const QString &folder)
    : QFileDialog(parent, title, folder)
{ }

QString ExportPanel::typedPath()
{
    const QString suffix = defaultSuffix();
    setDefaultSuffix(QString());
    const QStringList files = selectedFiles();
    setDefaultSuffix(suffix);
    return files.isEmpty() ? QString() : files.first();
}

QString ExportPanel::chosenPath() const
{
    if (!m_typedAsIs.isEmpty())
        return m_typedAsIs;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void ExportPanel::accept()
{
    m_typedAsIs.clear();
    const QString typed = typedPath();
    // A folder is opened and an empty name does nothing, as the panel does it.
    if (typed.isEmpty() || QFileInfo(typed).isDir()) {
        QFileDialog::accept();
        return;
    }
    const QString path = ExportDestination::withSuffix(typed, defaultSuffix());
    if (path != typed || !ExportDestination::refusal(typed)) {
        // The panel adds the same suffix and asks before replacing a file.
        QFileDialog::accept();
        return;
    }
    // Nothing will be replaced there: the export refuses the path and says why.
    m_typedAsIs = typed;
    QDialog::accept();
}
