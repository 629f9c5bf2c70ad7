#include "Editor/LayoutFileDialogs.h"

#include "Editor/ExportPanel.h"
#include "Editor/FilePanelIcons.h"
#include "Editor/NameOnlyFileIcons.h"
#include "Localization/L10n.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace LayoutFileDialogs {
namespace {

// `chosen` gives the path the panel closed with.
template<typename Panel>
Panel *makePanel(QWidget *parent, const QString &title, std::function<void(const QString &)> done,
    std::function<QString(Panel *)> chosen)
{
    auto *panel = new Panel(parent, title, QDir::homePath());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The toolkit's own panel reads into files to tell their kind; a file of /proc or a device
    // never answers. The desktop's own panel is another program and does as it likes.
    // Shared by every panel and kept to the end: a panel's file list may still ask it while the
    // panel goes.
    static auto *icons = new NameOnlyFileIcons;
    panel->setIconProvider(icons);
    panel->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    panel->setNameFilter(L10n::text("JSON files (*.json)"));
    QObject::connect(panel, &QDialog::finished, panel,
        [panel, done = std::move(done), chosen = std::move(chosen)](int result) {
            done(result == QDialog::Accepted ? chosen(panel) : QString());
        });
    return panel;
}

// The places list is as wide as its longest entry, up to a limit past which a name is shortened.
void fitPlaces(QFileDialog *panel)
{
    auto *places = panel->findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = panel->findChild<QSplitter *>(QStringLiteral("splitter"));
    if (!places || !splitter || splitter->count() < 2)
        return;
    constexpr int widest = 260;
    int names = 0;
    for (int row = 0; row < places->model()->rowCount(); ++row) {
        const QString name = places->model()->index(row, 0).data().toString();
        names = std::max(names, places->fontMetrics().horizontalAdvance(name));
    }
    // The picture, the room around it and the name, the list's frame and a scroll bar's width.
    const int chrome = places->iconSize().width() + 3 * 8 + 2 * places->frameWidth()
        + places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places);
    const int width = std::min(widest, names + chrome);
    places->setTextElideMode(Qt::ElideMiddle);
    places->setMinimumWidth(width);
    const int total = std::max(splitter->width(), panel->width());
    splitter->setSizes({width, std::max(0, total - width)});
}

// The toolkit's own panel, where the desktop offers none (its portal or its platform dialog): the
// desktop's pictures in the program's colours, every place named whole, and the file list gives
// the name what room is left once size, kind and date show whole.
void fitToolkitPanel(QFileDialog *panel)
{
    auto *list = panel->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!list)
        return;
    FilePanelIcons::dress(panel);
    QHeaderView *header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    panel->resize(panel->size().expandedTo(QSize(720, 460)));
    fitPlaces(panel);
}

} // namespace

QFileDialog *openImportPanel(QWidget *parent, std::function<void(const QString &path)> done)
{
    QFileDialog *panel = makePanel<QFileDialog>(
        parent, L10n::text("Import Layouts"), std::move(done), [](QFileDialog *panel) {
            const QStringList files = panel->selectedFiles();
            return files.isEmpty() ? QString() : files.first();
        });
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->open();
    fitToolkitPanel(panel);
    return panel;
}

QFileDialog *openExportPanel(
    QWidget *parent, const QString &proposedName, std::function<void(const QString &path)> done)
{
    ExportPanel *panel = makePanel<ExportPanel>(parent, L10n::text("Export Layouts"), std::move(done),
        [](ExportPanel *panel) { return panel->chosenPath(); });
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setDefaultSuffix(QStringLiteral("json"));
    panel->selectFile(proposedName + QStringLiteral(".json"));
    panel->open();
    fitToolkitPanel(panel);
    return panel;
}

} // namespace LayoutFileDialogs
