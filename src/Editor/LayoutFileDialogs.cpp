#include "Editor/LayoutFileDialogs.h"

#include "Localization/L10n.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTextDocument>

namespace LayoutFileDialogs {
namespace {

QFileDialog *makePanel(QWidget *parent, const QString &title, std::function<void(const QString &)> done)
{
    auto *panel = new QFileDialog(parent, title, QDir::homePath());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    panel->setNameFilter(L10n::text("JSON files (*.json)"));
    QObject::connect(panel, &QDialog::finished, panel, [panel, done = std::move(done)](int result) {
        const QStringList files = panel->selectedFiles();
        done(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
    });
    return panel;
}

} // namespace

QFileDialog *openImportPanel(QWidget *parent, std::function<void(const QString &path)> done)
{
    QFileDialog *panel = makePanel(parent, L10n::text("Import Layouts"), std::move(done));
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->open();
    return panel;
}

QFileDialog *openExportPanel(
    QWidget *parent, const QString &proposedName, std::function<void(const QString &path)> done)
{
    QFileDialog *panel = makePanel(parent, L10n::text("Export Layouts"), std::move(done));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setDefaultSuffix(QStringLiteral("json"));
    panel->selectFile(proposedName + QStringLiteral(".json"));
    panel->open();
    return panel;
}

QMessageBox *showError(QWidget *parent, const QString &message, std::function<void()> closed)
{
    const QString title = L10n::text("Couldn't import layouts");
    auto *box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    // The message carries file names and parser output: escaped, it always shows as written.
    box->setInformativeText(Qt::convertFromPlainText(message, Qt::WhiteSpaceNormal));
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)] {
        if (closed)
            closed();
    });
    box->open();
    return box;
}

} // namespace LayoutFileDialogs
