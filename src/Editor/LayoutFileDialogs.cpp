#include "Editor/LayoutFileDialogs.h"

#include "Editor/ExportPanel.h"
#include "Editor/FilePanelIcons.h"
#include "Editor/NameOnlyFileIcons.h"
#include "Editor/ProminentButton.h"
#include "Localization/L10n.h"
#include "Settings/DesignSystem.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QPushButton>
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
// The panel lays itself out (and brings back the sizes it kept from last time) as it shows, so
// this runs again once it has.
void fitPlaces(QFileDialog *panel)
{
    auto *places = panel->findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = panel->findChild<QSplitter *>(QStringLiteral("splitter"));
    if (!places || !splitter || splitter->count() < 2)
        return;
    constexpr int widest = 260;
    // The entries as the list draws them (picture, room and name), its frame and a scroll bar.
    const int chrome = 2 * places->frameWidth() + 2 * places->spacing()
        + places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places) + 8;
    const int width = std::min(widest, places->sizeHintForColumn(0) + chrome);
    places->setTextElideMode(Qt::ElideMiddle);
    places->setMinimumWidth(width);
    // A wider panel gives its room to the files.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    const int total = std::max(splitter->width(), panel->width());
    splitter->setSizes({width, std::max(0, total - width)});
}

// Paints the panel's accept button ("Save", "Open") as the program's prominent button: the one
// action the panel is there for.
class ProminentPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *button = qobject_cast<QPushButton *>(watched);
        if (!button)
            return false;
        QPainter painter(button);
        ProminentButton::paint(painter, *button);
        return true;
    }
};

// Selected text (the proposed file name) is white on the accent, so the accent is the one that
// carries white text; it follows a change of look while the panel is open.
class SelectionInk : public QObject
{
public:
    explicit SelectionInk(QFileDialog *panel)
        : QObject(panel)
    {
        apply(panel);
        panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            apply(static_cast<QWidget *>(watched));
        return false;
    }

private:
    static void apply(QWidget *panel)
    {
        QPalette palette = panel->palette();
        // An accent that already carries white text stays as it is, so this settles at once.
        const QColor fill = DS::accentFill(palette);
        if (palette.color(QPalette::Active, QPalette::Highlight) == fill
            && palette.color(QPalette::Inactive, QPalette::Highlight) == fill)
            return;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, fill);
            palette.setColor(group, QPalette::HighlightedText, Qt::white);
        }
        panel->setPalette(palette);
    }
};

// The program's words and look on the panel's buttons: the accept button filled, plain names
// without mnemonic marks.
void dressButtons(QFileDialog *panel)
{
    const bool saving = panel->acceptMode() == QFileDialog::AcceptSave;
    panel->setLabelText(QFileDialog::Accept, saving ? L10n::text("Save") : L10n::text("Open"));
    panel->setLabelText(QFileDialog::Reject, L10n::text("Cancel"));
    auto *buttons = panel->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (!buttons)
        return;
    for (QAbstractButton *button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            button->setAttribute(Qt::WA_Hover);
            button->installEventFilter(new ProminentPaint(button));
            button->update();
        }
    }
}

// The toolkit's own panel, where the desktop offers none (its portal or its platform dialog): the
// desktop's pictures in the program's colours, every place named whole, the program's buttons,
// and the file list gives the name what room is left once size, kind and date show whole.
void fitToolkitPanel(QFileDialog *panel)
{
    auto *list = panel->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!list)
        return;
    FilePanelIcons::dress(panel);
    dressButtons(panel);
    new SelectionInk(panel);
    QHeaderView *header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    panel->resize(panel->size().expandedTo(QSize(720, 460)));
    fitPlaces(panel);
    QMetaObject::invokeMethod(panel, [panel] { fitPlaces(panel); }, Qt::QueuedConnection);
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
