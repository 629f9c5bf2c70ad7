/*
 * Puts the delegate's narrow interfaces over the real preferences, permission, rule engine and
 * stores, translating types on the way: full profiles and layouts become small summaries, and a
 * missing record becomes none. Calls go down to the wrapped objects, while their changes come back
 * as signals. Scene restores and the layout HUD are not carried out here but leave StoreWorld as
 * signals. The preference, permission and store adapters hold plain references, so what they wrap
 * must outlive them.
 */
#include "App/ShellAdapters.h"

#include "Apps/AppRuleEngine.h"
#include "Display/DisplayManager.h"
#include "Display/SpaceTracker.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Logging/Log.h"
#include "Permissions/AccessibilityPermission.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Settings/Preferences.h"

#include <QPointer>

PreferencesAdapter::PreferencesAdapter(Preferences &preferences, QObject *parent)
    : ShellPreferences(parent)
    , m_preferences(preferences)
{
    // Signals are joined to signals, so a listener needs only the ShellPreferences interface and
    // reads the new value back through it.
    connect(&preferences, &Preferences::appearanceChanged, this, &ShellPreferences::appearanceChanged);
    connect(&preferences, &Preferences::showInDockChanged, this, &ShellPreferences::showInDockChanged);
    connect(&preferences, &Preferences::liveResizeHandlesEnabledChanged, this,
        &ShellPreferences::liveResizeHandlesEnabledChanged);
    connect(&preferences, &Preferences::focusDimOpacityChanged, this, &ShellPreferences::focusDimOpacityChanged);
}

std::optional<Appearance::Scheme> PreferencesAdapter::appearance() const
{
    switch (m_preferences.appearance()) {
    case AppearanceMode::light:
        return Appearance::Scheme::Light;
    case AppearanceMode::dark:
        return Appearance::Scheme::Dark;
    // Following the system is told as none, the same form QtApplicationHost::applyAppearance()
    // takes for no explicit choice.
    case AppearanceMode::system:
        break;
    }
    return std::nullopt;
}

bool PreferencesAdapter::showInDock() const
{
    return m_preferences.showInDock();
}
bool PreferencesAdapter::hasSeenFirstRunTour() const
{
    return m_preferences.hasSeenFirstRunTour();
}
bool PreferencesAdapter::autoActivateDisplayProfile() const
{
    return m_preferences.autoActivateDisplayProfile();
}
bool PreferencesAdapter::autoApplySpaceBinding() const
{
    return m_preferences.autoApplySpaceBinding();
}
bool PreferencesAdapter::showSpaceLayoutHUD() const
{
    return m_preferences.showSpaceLayoutHUD();
}

PermissionTrust::PermissionTrust(AccessibilityPermission &permission)
    : m_permission(permission)
{
    connect(&m_permission, &AccessibilityPermission::isTrustedChanged, this, &TrustSource::trustedChanged);
}

bool PermissionTrust::isTrusted() const
{
    return m_permission.isTrusted();
}
void PermissionTrust::refresh()
{
    m_permission.refresh();
}

// Defined here because the header only forward-declares AppRuleEngine: the unique_ptr in the base
// class needs the complete type to delete it.
AppRuleEngineService::~AppRuleEngineService() = default;

void AppRuleEngineService::suppressAutoFill(double seconds)
{
    controller().suppressAutoFill(seconds);
}

StoreWorld::StoreWorld(LayoutStore &layouts, SessionStore &sessions, DisplayManager &displays, HotkeyBindings &bindings,
    const SpaceTracker &spaces, QObject *parent)
    : QObject(parent)
    , m_layouts(layouts)
    , m_sessions(sessions)
    , m_displays(displays)
    , m_bindings(bindings)
    , m_spaces(spaces)
{ }

// Keeps one entry for each screen, in the display manager's order, with none where a screen has no
// identity. Leaving such a screen out would shift the later positions away from the screen indexes
// that showLayoutHUD() takes.
QList<std::optional<QString>> StoreWorld::screenIdentities() const
{
    QList<std::optional<QString>> identities;
    for (const Screen &screen : m_displays.screens())
        identities.append(DisplayManager::displayUUID(screen));
    return identities;
}

namespace {

ProfileSummary summary(const DisplayProfile &profile)
{
    return ProfileSummary{profile.id, profile.name, profile.autoRestoreSessionID};
}

} // namespace

std::optional<ProfileSummary> StoreWorld::bestMatchingProfile(const QSet<QString> &connectedUUIDs) const
{
    const std::optional<DisplayProfile> best = m_layouts.bestMatchingProfile(connectedUUIDs);
    if (!best)
        return std::nullopt;
    return summary(*best);
}

std::optional<QUuid> StoreWorld::activeProfileID() const
{
    const std::optional<DisplayProfile> active = m_layouts.activeProfile();
    if (!active)
        return std::nullopt;
    return active->id;
}

void StoreWorld::setActiveProfile(const QUuid &id)
{
    m_layouts.setActiveProfile(id, true);
}

void StoreWorld::clearAllLiveOverrides()
{
    m_layouts.clearAllLiveOverrides();
}

// Looks the scene up now but restores it only when the returned function is called. An unknown id
// gives an empty function, which the caller must test first, as calling an empty std::function
// throws.
std::function<void()> StoreWorld::sceneRestore(const QUuid &sceneID)
{
    for (const WindowSession &session : m_sessions.sessions()) {
        if (session.id != sceneID)
            continue;
        // A copy: what the scene was when the restore was asked for.
        return [self = QPointer<StoreWorld>(this), session] {
            // The function may be kept longer than this object lives; it then does nothing.
            if (self)
                Q_EMIT self->sceneRestoreRequested(session);
        };
    }
    return {};
}

std::optional<int> StoreWorld::activeSpaceOrdinal(const QString &displayUUID) const
{
    return m_spaces.activeOrdinal(displayUUID);
}

// Both lookups must succeed: a binding that names a layout the store no longer has counts as no
// binding.
std::optional<LayoutSummary> StoreWorld::spaceBindingLayout(const QString &displayUUID, int ordinal) const
{
    const std::optional<SpaceBinding> binding = m_layouts.spaceBinding(displayUUID, ordinal);
    if (!binding)
        return std::nullopt;
    const std::optional<Layout> layout = m_layouts.layout(binding->layoutID);
    if (!layout)
        return std::nullopt;
    return LayoutSummary{layout->id, layout->name};
}

void StoreWorld::showLayoutHUD(int screenIndex, const QUuid &layoutID, const QString &displayUUID)
{
    const std::optional<Layout> layout = m_layouts.layout(layoutID);
    const QList<Screen> screens = m_displays.screens();
    // The index is checked against the screens of this moment, which may have changed since the
    // caller counted them. With two screens, 0 and 1 pass, while -1 and 2 drop the request.
    if (layout && screenIndex >= 0 && screenIndex < screens.size())
        Q_EMIT layoutHUDRequested(*layout, screens.at(screenIndex), displayUUID);
}

// Wraps the function because the store works with 64-bit ordinals; none stays none. The wrapper
// calls it without a test, so it must not be empty when the store asks.
void StoreWorld::setCurrentSpaceOrdinalForDisplay(std::function<std::optional<int>(const QString &)> function)
{
    m_layouts.setCurrentSpaceOrdinalForDisplay(
        [function = std::move(function)](const QString &uuid) -> std::optional<qint64> {
            const std::optional<int> ordinal = function(uuid);
            if (!ordinal)
                return std::nullopt;
            return qint64(*ordinal);
        });
}

void StoreWorld::clearHotkeysOfDeletedScenes()
{
    // Dropping the earlier connection first keeps a repeated call from clearing twice for one
    // deletion. On the first call the handle is still empty and disconnecting it does nothing.
    QObject::disconnect(m_sceneDeletions);
    m_sceneDeletions = QObject::connect(
        &m_sessions, &SessionStore::sessionDeleted, &m_bindings, &HotkeyBindings::clearBindingsForSceneID);
}

// The store is connected to the bindings directly, so the link does not end with this object, only
// with one of those two.
void StoreWorld::clearHotkeysOfDeletedLayouts()
{
    QObject::disconnect(m_layoutDeletions);
    m_layoutDeletions = QObject::connect(
        &m_layouts, &LayoutStore::layoutDeleted, &m_bindings, &HotkeyBindings::clearBindingsForLayoutID);
}
