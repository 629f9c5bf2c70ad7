#pragma once

#include "App/ShellInterfaces.h"
#include "Settings/MainNavigation.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMainWindow;
class QWidget;

// The program's own windows: the main window, the onboarding window and the tips window. Each is
// made on first use, centred, kept when closed and shown again as it was; showing one makes the
// program a regular application and brings the window to the front. Closing the last one never
// ends the program.
//
// The windows' content is made by the hooks below when a window is first made; without a hook a
// window holds a plain placeholder. The main window's page follows the shared navigation.
class WindowHost : public QObject, public OwnedWindows
{
    Q_OBJECT
public:
    // `markTourSeen` runs when the tips window is dismissed through its own button.
    WindowHost(ApplicationHost &application, MainNavigation &navigation, std::function<void()> markTourSeen,
        QObject *parent = nullptr);
    ~WindowHost() override;

    // Runs before any window is shown (the delegate's appearance).
    std::function<void()> applyAppearance;
    // Fills the main window's menu bar when the window is made.
    std::function<void(QMainWindow &)> decorateMainWindow;
    // Actions every own window answers (the main menu's window and edit commands).
    QList<QAction *> sharedActions;
    // The content of each window, made once with the window.
    std::function<QWidget *()> makeMainContent;
    std::function<QWidget *()> makeOnboardingContent;
    // `dismiss` marks the tour as seen and closes its window.
    std::function<QWidget *(std::function<void()> dismiss)> makeTourContent;
    // Gives a newly made window the user's accent.
    std::function<void(QWidget &)> tintWindow;

    void showMainWindow(MainSection section);

    void showMainWindowOnLayouts() override { showMainWindow(MainSection::layouts); }
    void showMainWindowOnSettings() override { showMainWindow(MainSection::settings); }
    void reopenMainWindow() override { showMainWindow(m_navigation.section()); }
    void showOnboarding() override;
    void showFirstRunTour() override;
    bool isOnboardingVisible() const override;
    void dropOnboarding() override;
    bool hasVisibleOwnedWindow() const override;
    bool isOwnedWindow(const QObject *window) const override;

    // The windows made so far, in the order main, onboarding, tips (none for one not made).
    QList<QWidget *> ownedWindows() const;
    QMainWindow *mainWindow() const { return m_main.get(); }
    QWidget *onboardingWindow() const { return m_onboarding.get(); }
    QWidget *tourWindow() const { return m_tour.get(); }
    // Hides every own window (the main menu's "Close All Windows").
    void hideAll();

private:
    void present(QWidget &window);
    void dismissTour();

    ApplicationHost &m_application;
    MainNavigation &m_navigation;
    std::function<void()> m_markTourSeen;
    std::unique_ptr<QMainWindow> m_main;
    std::unique_ptr<QWidget> m_onboarding;
    std::unique_ptr<QWidget> m_tour;
    // Dropped windows waiting for their deferred deletion; any still here go with the host, whose
    // hooks and tint they may still use.
    QList<QPointer<QWidget>> m_dropped;
};
