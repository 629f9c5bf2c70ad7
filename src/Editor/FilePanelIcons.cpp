#include "Editor/FilePanelIcons.h"

#include "Logging/Log.h"
#include "Settings/DesignSystem.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QToolButton>

#include <memory>

namespace {

// Debian's freedesktop theme, looked in when the desktop's own theme lacks a picture.
const QString fallbackTheme = QStringLiteral("Adwaita");

void lookInFallbackTheme()
{
    if (QIcon::fallbackThemeName() == fallbackTheme)
        return;
    // The desktop's folders of icon themes, also where the platform names none of its own.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &dir : QStandardPaths::locateAll(
             QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory)) {
        if (!paths.contains(dir))
            paths << dir;
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(fallbackTheme);
    // Without a desktop that names a theme no theme is looked in at all, the fallback neither.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(fallbackTheme);
    if (!QIcon::hasThemeIcon(QStringLiteral("folder-symbolic"))) {
        Log::app().notice(QStringLiteral("File panel: the icon themes \"%1\" and \"%2\" have no folder picture; "
                                          "the panel shows its pictures without icons")
                               .arg(QIcon::themeName(), fallbackTheme));
    }
}

// Keeps the icon provider as long as the panel and its file model, which ask it until they go.
class ProviderHolder : public QObject
{
public:
    ProviderHolder(QFileDialog *panel, FilePanelIcons *icons)
        : QObject(panel)
        , m_icons(icons)
    { }

private:
    std::unique_ptr<FilePanelIcons> m_icons;
};

} // namespace

FilePanelIcons::FilePanelIcons(const QPalette &palette)
{
    const QColor folder = DS::accent(palette);
    const QColor item = DS::secondary(palette);
    m_computer = tinted(QStringLiteral("computer"), item);
    m_desktop = tinted(QStringLiteral("user-desktop"), folder);
    m_trash = tinted(QStringLiteral("user-trash"), item);
    m_network = tinted(QStringLiteral("network-workgroup"), item);
    m_drive = tinted(QStringLiteral("drive-harddisk"), item);
    m_folderIcon = tinted(QStringLiteral("folder"), folder);
    m_home = tinted(QStringLiteral("user-home"), folder);
    m_file = tinted(QStringLiteral("text-x-generic"), item);
}

QIcon FilePanelIcons::tinted(const QString &name, const QColor &color)
{
    const QIcon themed = QIcon::fromTheme(name + QStringLiteral("-symbolic"));
    if (themed.isNull())
        return {};
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48}) {
        QPixmap pixmap = themed.pixmap(QSize(side, side));
        if (pixmap.isNull())
            continue;
        // Only the picture's shape counts; its colour is the panel's.
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon FilePanelIcons::icon(IconType type) const
{
    switch (type) {
    case Computer:
        return m_computer;
    case Desktop:
        return m_desktop;
    case Trashcan:
        return m_trash;
    case Network:
        return m_network;
    case Drive:
        return m_drive;
    case Folder:
        return m_folderIcon;
    case File:
        break;
    }
    return m_file;
}

QIcon FilePanelIcons::icon(const QFileInfo &info) const
{
    if (info.isRoot())
        return m_computer;
    if (info.isDir())
        return info.absoluteFilePath() == QDir::homePath() ? m_home : m_folderIcon;
    return m_file;
}

void FilePanelIcons::dress(QFileDialog *panel)
{
    lookInFallbackTheme();
    auto *icons = new FilePanelIcons(panel->palette());
    new ProviderHolder(panel, icons);
    panel->setIconProvider(icons);

    const QColor ink = DS::primary(panel->palette());
    const std::pair<const char *, const char *> buttons[] = {
        {"backButton", "go-previous"},
        {"forwardButton", "go-next"},
        {"toParentButton", "go-up"},
        {"newFolderButton", "folder-new"},
        // The names in a flowing grid; the names in rows with their details.
        {"listModeButton", "view-grid"},
        {"detailModeButton", "view-list"},
    };
    for (const auto &[objectName, iconName] : buttons) {
        if (auto *button = panel->findChild<QToolButton *>(QLatin1String(objectName))) {
            const QIcon icon = tinted(QLatin1String(iconName), ink);
            if (!icon.isNull())
                button->setIcon(icon);
        }
    }
}
