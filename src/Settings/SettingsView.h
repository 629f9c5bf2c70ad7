#pragma once

#include "Platform/Applications.h"
#include "Settings/MainNavigation.h"
#include "Settings/PageScrollArea.h"
#include "Settings/SettingsPages.h"
#include "Settings/SettingsSearch.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AccessibilityPermission;
class DisplayManager;
class HotkeyBindings;
class WindowSystem;
class KeyboardLayout;
class LayoutStore;
class NativeTiling;
class Preferences;
class QLabel;
class QVBoxLayout;
class QVariantAnimation;
class Scheduler;
class SessionStore;
class SettingsSidebar;
class SpaceTracker;
struct WindowSession;

// The Settings page of the main window: the sidebar (search and sections) beside the scrolling
// page of the section the navigation names. Opening a search hit switches to its section, seeds
// the Shortcuts page's filter for a shortcut hit, and brings the control the hit names into view
// and highlights it briefly.
class SettingsView : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        Preferences &preferences;
        AccessibilityPermission &permission;
        HotkeyBindings &hotkeys;
        LayoutStore &store;
        DisplayManager &displayManager;
        SessionStore &sessions;
        SpaceTracker &spaceTracker;
        MainNavigation &nav;
        Scheduler &scheduler;
        WindowSystem &windows;
        std::function<void(const QString &name)> onCaptureSession;
        std::function<void(const WindowSession &)> onRestoreSession;
        // The desktop's tiling settings; empty makes the real one.
        std::function<std::unique_ptr<NativeTiling>()> makeNativeTiling;
        // The section pages; none means the program's own table.
        std::optional<QList<SettingsPage>> pages;
        // Names the keys of the chords shown; none: only the keys with fixed names read.
        const KeyboardLayout *keyboardLayout = nullptr;
        // Names the running applications the app rules offer; empty: by their WM_CLASS class.
        Applications::Resolver appIds = {};
    };

    explicit SettingsView(Inputs inputs, QWidget *parent = nullptr);
    ~SettingsView() override;

    const Inputs &inputs() const { return m_inputs; }
    // Made with the view and shared with the General page, which refreshes it.
    NativeTiling &nativeTiling() const { return *m_nativeTiling; }

    // Goes where a search hit leads.
    void open(const SettingsSearchEntry &entry);

    // The Shortcuts page's filter, set by the last shortcut hit opened.
    const QString &shortcutsSeed() const { return m_shortcutsSeed; }
    // The marked control highlighted now.
    const std::optional<QString> &highlight() const { return m_highlight; }

    SettingsSidebar *sidebar() const { return m_sidebar; }
    PageScrollArea *scrollArea() const { return m_scroll; }
    QLabel *titleLabel() const { return m_title; }
    // The current section's page; null for a section without one.
    QWidget *page() const { return m_page; }

Q_SIGNALS:
    void shortcutsSeedChanged(const QString &seed);

private:
    void showSection();
    void updateBadges();
    void focus(const SettingsFocusRequest &request);
    void scrollTo(const QString &anchor);
    void setHighlight(const std::optional<QString> &anchor);

    Inputs m_inputs;
    std::unique_ptr<NativeTiling> m_nativeTiling;
    SettingsSidebar *m_sidebar = nullptr;
    PageScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QLabel *m_title = nullptr;
    QPointer<QWidget> m_page;
    QString m_shortcutsSeed;
    std::optional<QString> m_highlight;
    QPointer<QVariantAnimation> m_scrollAnimation;
};
