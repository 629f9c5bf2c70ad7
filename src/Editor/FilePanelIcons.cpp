#include "Editor/FilePanelIcons.h"

#include "Logging/Log.h"
#include "Settings/DesignSystem.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <memory>

namespace {

// Debian's freedesktop theme, looked in when the desktop's own theme lacks a picture.
const QString fallbackTheme = QStringLiteral("Adwaita");

void lookInFallbackTheme()
{
    if (QIcon::fallbackThemeName() == fallbackTheme)
        return;
    QIcon::setFallbackThemeName(fallbackTheme);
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
    : m_folder(DS::accent(palette))
    , m_item(DS::secondary(palette))
{ }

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
        return tinted(QStringLiteral("computer"), m_item);
    case Desktop:
        return tinted(QStringLiteral("user-desktop"), m_folder);
    case Trashcan:
        return tinted(QStringLiteral("user-trash"), m_item);
    case Network:
        return tinted(QStringLiteral("network-workgroup"), m_item);
    case Drive:
        return tinted(QStringLiteral("drive-harddisk"), m_item);
    case Folder:
        return tinted(QStringLiteral("folder"), m_folder);
    case File:
        break;
    }
    return tinted(QStringLiteral("text-x-generic"), m_item);
}

QIcon FilePanelIcons::icon(const QFileInfo &info) const
{
    if (info.isRoot())
        return icon(Computer);
    if (info.isDir()) {
        if (info.absoluteFilePath() == QDir::homePath())
            return tinted(QStringLiteral("user-home"), m_folder);
        return icon(Folder);
    }
    return icon(File);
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
