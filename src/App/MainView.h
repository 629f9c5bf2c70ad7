#pragma once

#include "Platform/Applications.h"
#include "Settings/MainNavigation.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AccessibilityPermission;
class DisplayManager;
class HotkeyBindings;
class WindowSystem;
class KeyboardLayout;
struct Layout;
class LayoutStore;
class MainHeader;
class Preferences;
class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;
class QVariantAnimation;
class Scheduler;
class SessionStore;
class SpaceTracker;
struct Screen;
struct WindowSession;

// The main window's content: the header over the page the navigation names, the layout editor or
// the settings. A page is built when its section is shown and deleted when the section is left.
// Closing the window ends the page too: the next showing starts afresh.
// A switch made with the header's segments cross-fades the pages, the new one rising 4 px into
// place; a switch made elsewhere is immediate.
class MainView : public QWidget
{
    Q_OBJECT
public:
    using PreviewLayout = std::function<void(const Layout &, const Screen &)>;

    struct Inputs
    {
        MainNavigation &nav;
        LayoutStore &store;
        DisplayManager &displayManager;
        Preferences &preferences;
        AccessibilityPermission &permission;
        HotkeyBindings &hotkeys;
        SessionStore &sessions;
        SpaceTracker &spaceTracker;
        Scheduler &scheduler;
        WindowSystem &windows;
        std::function<void(const QString &name)> onCaptureSession;
        std::function<void(const WindowSession &)> onRestoreSession;
        PreviewLayout onPreviewLayout;
        // Names the keys of the chords shown; none: only the keys with fixed names read.
        const KeyboardLayout *keyboardLayout = nullptr;
        // Names the running applications the app rules offer; empty: by their WM_CLASS class.
        Applications::Resolver appIds = {};
    };

    explicit MainView(Inputs inputs, QWidget *parent = nullptr);
    ~MainView() override;

    MainHeader *header() const { return m_header; }
    QWidget *page() const { return m_page; }
    bool isTransitionRunning() const { return !m_transition.isNull(); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSection();
    QWidget *makePage(MainSection section);

    Inputs m_inputs;
    MainHeader *m_header = nullptr;
    QWidget *m_pageArea = nullptr;
    QVBoxLayout *m_pageLayout = nullptr;
    QPointer<QWidget> m_page;
    QPointer<QLabel> m_outgoing;
    QPointer<QVariantAnimation> m_transition;
    // Where a user starts work on the page: it takes the focus when the window opens.
    QPointer<QWidget> m_startFocus;
    QPointer<QWidget> m_watchedWindow;
    bool m_pageClosed = false;
    bool m_shownBefore = false;
};

// The Layouts page. It previews a layout on a display through `onPreviewLayout`.
QWidget *makeLayoutEditor(
    LayoutStore &store, DisplayManager &displays, Scheduler &scheduler, MainView::PreviewLayout onPreviewLayout);
