#pragma once

#include "App/StatusMenu.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class DesktopColorScheme;
class DisplayManager;
class LayoutStore;
class OverlayControls;
class QMenu;
class QSystemTrayIcon;
class SessionStore;
class TrayColors;
class TrustSource;

// The program's item in the system tray: the brand glyph, a tool tip naming the active profile,
// and a menu rebuilt from the stores every time it opens. Either click opens the menu next to the
// icon, as a menu drops from a panel, and the menu's key hints work while it is open; the command
// of a chosen entry is reported by commandChosen.
//
// Where no tray runs (a bare window manager), the item waits until it is told a tray came
// (`trayChanged`) and shows itself then; nothing polls while it waits.
class StatusItem : public QObject
{
    Q_OBJECT
public:
    // What the menu is built from: the stores, the connected displays, focus mode and the trust.
    struct Sources
    {
        const LayoutStore &layouts;
        const SessionStore &sessions;
        const DisplayManager &displays;
        const OverlayControls &overlays;
        const TrustSource &trust;
    };
    // What the icon follows: the colour the tray asks its icons to use, if it says, and whether
    // the desktop is dark, if known. Either may be left out, or go before the item: the icon then
    // does without it.
    struct Look
    {
        const TrayColors *trayColors = nullptr;
        const DesktopColorScheme *desktopScheme = nullptr;
        // Whether a tray runs now. Empty: Qt's check of the desktop.
        std::function<bool()> trayAvailable;
    };

    StatusItem(Sources sources, Look look, QObject *parent = nullptr);
    ~StatusItem() override;

    // The menu's entries as they are now.
    QList<MenuEntry> model() const;

    // The glyph's colours: the tray's own colour where it publishes one, else light on a dark
    // desktop and dark on a light one, else dark with a light outline, which reads on any panel.
    struct GlyphColors
    {
        QColor fill;
        std::optional<QColor> outline;
    };
    static GlyphColors glyphColors(const std::optional<QColor> &trayForeground, std::optional<bool> darkDesktop);
    // Draws the icon again for the tray's and the desktop's colours of now.
    void refreshIcon();
    // A tray started, ended or was replaced: a waiting item goes into it, a shown one takes its colours.
    void trayChanged();

    // Creates the tray icon and its menu; shows it now or once a tray appears.
    void install();
    bool isInstalled() const { return m_icon != nullptr; }
    // The icon is in a tray now.
    bool isShown() const;
    void setToolTip(const QString &text);
    QString toolTip() const;

    QMenu *menu() const { return m_menu.get(); }
    // Where the tray shows the icon; empty when it does not say (or there is no icon).
    QRect iconGeometry() const;
    // Opens the menu next to the icon (at the pointer when the tray does not tell where it is).
    void popUp();
    // Where a menu of `menu` size opens beside an icon at `icon` on a screen whose area is
    // `screen`: below the icon in the upper half of the screen, above it in the lower
    // half, left-aligned with it, and kept on the screen.
    static QPoint menuPosition(const QRect &icon, const QSize &menu, const QRect &screen);
    // Empties and refills the menu from the model (what opening it does).
    void rebuild();

Q_SIGNALS:
    // The icon went into a tray that appeared after launch.
    void shown();
    // The user chose an entry of the menu: its command, with what the entry carries.
    void commandChosen(StatusCommand command, const MenuPayload &payload);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isTrayAvailable() const;

    Sources m_sources;
    // Held weakly: the item outlives neither.
    QPointer<const TrayColors> m_trayColors;
    QPointer<const DesktopColorScheme> m_desktopScheme;
    std::function<bool()> m_trayAvailable;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_icon = nullptr;
    bool m_waitingForTray = false;
    QString m_toolTip;
};
