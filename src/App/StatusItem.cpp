/*
 * Runs a tray icon whose menu is made from live state and reports the chosen entries through a
 * signal. install() creates menu and icon; with no tray available, m_waitingForTray stays set
 * until trayChanged() finds one and shows the icon. A click goes through popUp(), which fills the
 * menu, measures it and places it, and aboutToShow then fills it again through rebuild(). Before
 * install() both pointers are null, so popUp(), rebuild(), refreshIcon() and trayChanged() return
 * at once and setToolTip() just keeps its text.
 */
#include "App/StatusItem.h"

#include "App/Appearance.h"
#include "App/ShellInterfaces.h"
#include "Display/DisplayManager.h"
#include "Localization/PlainText.h"
#include "Platform/TrayColors.h"
#include "Settings/BrandMark.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTextDocument>

#include <algorithm>

StatusItem::StatusItem(Sources sources, Look look, QObject *parent)
    : QObject(parent)
    , m_sources(sources)
    , m_trayColors(look.trayColors)
    , m_desktopScheme(look.desktopScheme)
    , m_trayAvailable(std::move(look.trayAvailable))
{
    if (m_desktopScheme)
        connect(m_desktopScheme, &DesktopColorScheme::changed, this, &StatusItem::refreshIcon);
}

// As a child object the icon would otherwise be deleted by the QObject destructor, which runs
// after the members, m_menu among them, are already gone.
StatusItem::~StatusItem()
{
    // The icon refers to the menu; it goes first.
    delete m_icon;
    m_icon = nullptr;
}

void StatusItem::install()
{
    if (m_icon)
        return;
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("statusMenu"));
    connect(m_menu.get(), &QMenu::aboutToShow, this, &StatusItem::rebuild);

    m_icon = new QSystemTrayIcon(this);
    refreshIcon();
    // A text set before install() was only stored and reaches the icon here; without one, the
    // program's name becomes the stored tool tip as well.
    setToolTip(m_toolTip.isEmpty() ? QStringLiteral("Paneloom") : m_toolTip);
    m_menu->installEventFilter(this);
    // Not the icon's context menu: Qt would open that at the pointer, over the icon.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
            popUp();
    });

    if (isTrayAvailable()) {
        m_icon->show();
        return;
    }
    m_waitingForTray = true;
}

QRect StatusItem::iconGeometry() const
{
    return m_icon ? m_icon->geometry() : QRect();
}

void StatusItem::popUp()
{
    if (!m_menu)
        return;
    if (m_menu->isVisible()) {
        m_menu->hide();
        return;
    }
    const QRect icon = iconGeometry();
    QScreen *screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (!screen) {
        m_menu->popup(QCursor::pos());
        return;
    }
    // Filled now, so its size is known before it is placed (opening refills it the same way).
    rebuild();
    m_menu->popup(menuPosition(icon, m_menu->sizeHint(), screen->geometry()));
}

// QRect's bottom() and right() are the last pixel inside, hence the + 1. On a 1920x1080 screen at
// the origin, a 24x24 icon at (1890, 0) and a 200x300 menu give y = 24 and an x of 1890 clamped to
// 1720. The inner std::max keeps the upper bound from falling under the lower one, which
// std::clamp does not allow; a menu larger than the screen so starts at its top or left edge.
QPoint StatusItem::menuPosition(const QRect &icon, const QSize &menu, const QRect &screen)
{
    const bool below = icon.center().y() < screen.center().y();
    int y = below ? icon.bottom() + 1 : icon.top() - menu.height();
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - menu.height()));
    int x = std::clamp(icon.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - menu.width()));
    return {x, y};
}

bool StatusItem::eventFilter(QObject *watched, QEvent *event)
{
    // An open menu has the keyboard; its actions' shortcuts would not reach Qt's shortcut map.
    if (watched == m_menu.get() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        // Only the menu's own actions are searched, not those of its submenus. A disabled action
        // is passed over, and a match returns true so that the menu does not handle the same key
        // press too.
        for (QAction *action : m_menu->actions()) {
            if (action->isEnabled() && !action->shortcut().isEmpty()
                && action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
                m_menu->hide();
                action->trigger();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void StatusItem::trayChanged()
{
    if (!m_icon)
        return;
    // Each tray may say which colour it wants.
    refreshIcon();
    if (!m_waitingForTray || !isTrayAvailable())
        return;
    m_waitingForTray = false;
    m_icon->show();
    Q_EMIT shown();
}

StatusItem::GlyphColors StatusItem::glyphColors(
    const std::optional<QColor> &trayForeground, std::optional<bool> darkDesktop)
{
    const QColor dark(0x1e, 0x1e, 0x1e);
    const QColor light(0xf5, 0xf5, 0xf5);
    // An invalid colour counts as no answer from the tray and falls through to the desktop's
    // scheme.
    if (trayForeground && trayForeground->isValid())
        return {*trayForeground, std::nullopt};
    if (darkDesktop)
        return {*darkDesktop ? light : dark, std::nullopt};
    return {dark, light};
}

void StatusItem::refreshIcon()
{
    if (!m_icon)
        return;
    // Stays empty when there is no scheme source or it does not know; glyphColors() then picks the
    // outlined glyph unless the tray names a colour.
    std::optional<bool> darkDesktop;
    if (m_desktopScheme) {
        if (const std::optional<Appearance::Scheme> scheme = m_desktopScheme->current())
            darkDesktop = *scheme == Appearance::Scheme::Dark;
    }
    const GlyphColors colors = glyphColors(m_trayColors ? m_trayColors->foreground() : std::nullopt, darkDesktop);
    m_icon->setIcon(BrandMark::icon(colors.fill, colors.outline));
}

bool StatusItem::isShown() const
{
    return m_icon && m_icon->isVisible() && !m_waitingForTray;
}

void StatusItem::setToolTip(const QString &text)
{
    m_toolTip = text;
    if (!m_icon)
        return;
    // The icon gets the converted text, while toolTip() keeps returning the text as it was set.
    m_icon->setToolTip(PlainText::toolTip(text));
}

QString StatusItem::toolTip() const
{
    return m_toolTip;
}

bool StatusItem::isTrayAvailable() const
{
    return m_trayAvailable ? m_trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

QList<MenuEntry> StatusItem::model() const
{
    return StatusMenu::build(m_sources.layouts, m_sources.sessions,
        StatusMenuState{m_sources.displays.screens(), m_sources.overlays.isFocusModeOn(), m_sources.trust.isTrusted(),
            m_sources.overlays.canFocusModeDim()});
}

void StatusItem::rebuild()
{
    if (!m_menu)
        return;
    StatusMenu::fill(
        *m_menu, model(), [this](const MenuEntry &entry) { Q_EMIT commandChosen(entry.command, entry.payload); });
}
