#include "Editor/LayoutFileDialogs.h"

#include "Editor/NameOnlyFileIcons.h"
#include "Localization/L10n.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace LayoutFileDialogs {
namespace {

QFileDialog *makePanel(QWidget *parent, const QString &title, std::function<void(const QString &)> done)
{
    auto *panel = new QFileDialog(parent, title, QDir::homePath());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The toolkit's own panel reads into files to tell their kind; a file of /proc or a device
    // never answers. The desktop's own panel is another program and does as it likes.
    // Shared by every panel and kept to the end: a panel's file list may still ask it while the
    // panel goes.
    static auto *icons = new NameOnlyFileIcons;
    panel->setIconProvider(icons);
    panel->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    panel->setNameFilter(L10n::text("JSON files (*.json)"));
    QObject::connect(panel, &QDialog::finished, panel, [panel, done = std::move(done)](int result) {
        const QStringList files = panel->selectedFiles();
        done(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
    });
    return panel;
}

// The toolkit's own panel, where the desktop offers none (its portal or its platform dialog): the
// file list gives the name what room is left once size, kind and date show whole.
void fitColumns(QFileDialog *panel)
{
    auto *list = panel->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView *header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    panel->resize(panel->size().expandedTo(QSize(720, 460)));
}

} // namespace

QFileDialog *openImportPanel(QWidget *parent, std::function<void(const QString &path)> done)
{
    QFileDialog *panel = makePanel(parent, L10n::text("Import Layouts"), std::move(done));
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->open();
    fitColumns(panel);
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
    fitColumns(panel);
    return panel;
}

} // namespace LayoutFileDialogs
