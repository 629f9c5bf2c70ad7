#pragma once

#include "App/MainMenu.h"
#include "App/ShellInterfaces.h"
#include "Settings/MainNavigation.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMainWindow;
class QWidget;

// The program's own windows: the main window, the onboarding window and the tips window. Each is
// made on first use, centred, kept when closed and shown again as it was; showing one makes the
// program a regular application and brings the window to the front. Closing the last one never
// ends the program.
//
// The windows' content is made by the contents given when a window is first made; without one a
// window holds a plain placeholder. The main window's page follows the shared navigation.
class WindowHost : public QObject, public OwnedWindows
{
    Q_OBJECT
public:
    // The content of each window, made once with the window.
    struct Contents
    {
        std::function<QWidget *()> main;
        std::function<QWidget *()> onboarding;
        // `dismiss` marks the tour as seen and closes its window.
        std::function<QWidget *(std::function<void()> dismiss)> tour;
    };

    WindowHost(ApplicationHost &application, MainNavigation &navigation, Contents contents, QObject *parent = nullptr);
    ~WindowHost() override;

    // The main menu: its four menus go into the main window's menu bar, and every own window
    // answers their actions. Windows made from now on get them.
    void installMenus(const MainMenu::Menus &menus);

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

Q_SIGNALS:
    // A window is about to be shown.
    void aboutToPresent();
    // A window was made, its content in it; it is shown once the receivers returned.
    void windowMade(QWidget *window);
    // The tips window was dismissed through its own button; it closes once the receivers returned.
    void tourDismissed();

private:
    // The main menu's actions, which every own window answers.
    QList<QAction *> sharedActions() const;
    void present(QWidget &window);
    void dismissTour();

    ApplicationHost &m_application;
    MainNavigation &m_navigation;
    Contents m_contents;
    MainMenu::Menus m_menus;
    std::unique_ptr<QMainWindow> m_main;
    std::unique_ptr<QWidget> m_onboarding;
    std::unique_ptr<QWidget> m_tour;
    // Dropped windows waiting for their deferred deletion; any still here go with the host, whose
    // contents and receivers they may still use.
    QList<QPointer<QWidget>> m_dropped;
};
