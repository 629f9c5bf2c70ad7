#pragma once

#include "App/ShellInterfaces.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMainWindow;
class QWidget;

// The program's own windows: the main window, the onboarding window and the tips window. Each is
// made on first use, centred, kept when closed and shown again as it was; showing one makes the
// program a regular application and brings the window to the front. Closing the last one never
// ends the program.
//
// The main window shows the Layouts page when one can be built; otherwise, and for Settings
// until that page exists, a plain placeholder names the section. The onboarding window says
// what it waits for, and the tips window offers its "Got it" dismissal.
class WindowHost : public QObject, public OwnedWindows
{
    Q_OBJECT
public:
    enum class Section { Layouts, Settings };

    // `markTourSeen` runs when the tips window is dismissed through its own button.
    WindowHost(ApplicationHost &application, std::function<void()> markTourSeen, QObject *parent = nullptr);
    ~WindowHost() override;

    // Runs before any window is shown (the delegate's appearance).
    std::function<void()> applyAppearance;
    // Fills the main window's menu bar when the window is made.
    std::function<void(QMainWindow &)> decorateMainWindow;
    // Builds the Layouts page; called each time the main window shows Layouts, and the page is
    // deleted when it shows Settings. Unset, a placeholder stands in.
    std::function<QWidget *()> makeLayoutsPage;
    // Actions every own window answers (the main menu's window and edit commands).
    QList<QAction *> sharedActions;

    void showMainWindow(Section section);
    Section section() const { return m_section; }

    void showMainWindowOnLayouts() override { showMainWindow(Section::Layouts); }
    void showMainWindowOnSettings() override { showMainWindow(Section::Settings); }
    void reopenMainWindow() override { showMainWindow(m_section); }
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
    // Hides every own window (the main menu's "Hide Paneloom").
    void hideAll();

private:
    void present(QWidget &window);
    void updateMainContent();

    ApplicationHost &m_application;
    std::function<void()> m_markTourSeen;
    Section m_section = Section::Layouts;
    std::unique_ptr<QMainWindow> m_main;
    QPointer<QLabel> m_mainPlaceholder;
    QPointer<QWidget> m_layoutsPage;
    std::unique_ptr<QWidget> m_onboarding;
    std::unique_ptr<QWidget> m_tour;
};
