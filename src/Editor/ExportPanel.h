#pragma once

#include <QFileDialog>
#include <QString>

// The toolkit's save panel for an export. It adds the ".json" of a name typed without a suffix
// only where that makes a regular file in a folder the user may write (ExportDestination):
// a name that is a device, or lies in a system folder, is handed on as typed, without the
// question whether to replace it, and the export refuses it with its alert. chosenPath() is
// the path to write once the panel was accepted.
class ExportPanel : public QFileDialog
{
    Q_OBJECT
public:
    ExportPanel(QWidget *parent, const QString &title, const QString &folder);

    QString chosenPath() const;

    void accept() override;

private:
    // The path as typed, without the default suffix.
    QString typedPath();

    QString m_typedAsIs;
};
