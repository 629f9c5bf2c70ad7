#pragma once

#include "Overlay/LayoutHUD.h"
#include "Platform/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QPalette>
#include <QSet>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

class DisplaySystem;
class FloatingPanels;
class LayoutHUDPanel;
class Preferences;

// The layout HUD: a short-lived, click-through card that announces which layout now governs a
// display. It fades in, stays 0.9 s after the latest show for that display and fades out by
// itself. Each display has its own panel and its own dismissal, so several displays can show
// the card at once. Panels are made on a display's first show and kept, also when the display
// goes, so that a later show for it only swaps the card's content.
class LayoutHUDController : public QObject, public LayoutHUD
{
    Q_OBJECT

public:
    LayoutHUDController(
        const Preferences &preferences, FloatingPanels &panels, const DisplaySystem &displays, Scheduler &scheduler,
        QObject *parent = nullptr);
    ~LayoutHUDController() override;

    void show(const Layout &layout, const Screen &screen, const QString &displayUUID) override;
    // The card with `text` alone, shown and dismissed as an announcement of a layout is, only
    // after a time long enough to read a line.
    void showNotice(const QString &text, const Screen &screen, const QString &displayUUID);

    // The look of every panel, also of those made later: the palette of the chosen scheme; none
    // follows the application's.
    void applyAppearance(const std::optional<QPalette> &appearance);

    // The display's panel; none before its first show.
    LayoutHUDPanel *panel(const QString &displayUUID) const;

private:
    // The display's panel, made on first use.
    LayoutHUDPanel &panelFor(const QString &displayUUID);
    // Places the display's card, whose content is set, fades it in when it is not up, and (re)starts
    // its time.
    void present(
        LayoutHUDPanel &hud, const Screen &screen, const QString &displayUUID, std::chrono::milliseconds shownFor);
    void fadeOut(const QString &displayUUID);
    void applyAppearance(LayoutHUDPanel &panel) const;

    const Preferences &m_preferences;
    FloatingPanels &m_panels;
    const DisplaySystem &m_displays;
    Scheduler &m_scheduler;
    std::map<QString, std::unique_ptr<LayoutHUDPanel>> m_panelsByDisplay;
    QHash<QString, Scheduler::TimerId> m_dismissWork;
    // Displays whose card is fading out right now.
    QSet<QString> m_fadingOut;
    std::optional<QPalette> m_pendingAppearance;
};
