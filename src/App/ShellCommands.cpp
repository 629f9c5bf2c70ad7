/*
 * Carries out the status menu's commands: run() hands a command and its payload to one handler,
 * which changes the stores, opens a window or emits a signal for work done elsewhere. A payload of
 * the wrong kind ends the command quietly. Tiling and gathering first settle on a screen through
 * targetScreen(). Saving a scene and making a profile ask for a name first, and give up on a
 * cancelled or blank answer.
 */
#include "App/ShellCommands.h"

#include "Display/DisplayManager.h"
#include "Localization/DateText.h"
#include "Localization/L10n.h"
#include "Models/JsonCodec.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Platform/PointerMonitor.h"
#include "Window/ZoneGeometry.h"

#include <QDateTime>

namespace {

// None when the payload holds another kind of value; get_if tests the kind without throwing.
std::optional<QString> stringPayload(const MenuPayload &payload)
{
    if (const QString *text = std::get_if<QString>(&payload))
        return *text;
    return std::nullopt;
}

std::optional<QUuid> uuidPayload(const MenuPayload &payload)
{
    const std::optional<QString> text = stringPayload(payload);
    if (!text)
        return std::nullopt;
    // Text that is no valid id parses to the null id, so malformed text and a written-out null id
    // both end as none.
    const QUuid id = QUuid::fromString(*text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace

ShellCommands::ShellCommands(LayoutStore &layouts, SessionStore &sessions, DisplayManager &displays,
    OwnedWindows &windows, OverlayControls &overlays, WindowSystem &windowSystem, PointerMonitor &pointer,
    CommandDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_layouts(layouts)
    , m_sessions(sessions)
    , m_displays(displays)
    , m_windows(windows)
    , m_overlays(overlays)
    , m_windowSystem(windowSystem)
    , m_pointer(pointer)
    , m_dialogs(dialogs)
{ }

void ShellCommands::run(StatusCommand command, const MenuPayload &payload)
{
    // Without a default case, a compiler that checks switches over enums can point out a new
    // command that has no handler yet.
    switch (command) {
    case StatusCommand::None:
        return;
    case StatusCommand::OpenEditor:
        return openEditor();
    case StatusCommand::ApplyLayout:
        return applyLayoutFromMenu(payload);
    case StatusCommand::Unbind:
        return unbindFromMenu(payload);
    case StatusCommand::ActivateProfile:
        return activateProfileFromMenu(payload);
    case StatusCommand::NewProfile:
        return promptNewProfileFromCurrent();
    // These three end in the same call, so the window is not told which entry was picked.
    case StatusCommand::ManageProfiles:
    case StatusCommand::ManageScenes:
    case StatusCommand::OpenSettings:
        return openSettings();
    case StatusCommand::SaveScene:
        return promptSaveSession();
    case StatusCommand::RunScene:
        return restoreSessionFromMenu(payload);
    case StatusCommand::TileWindows:
        return tileWindowsIntoLayout();
    case StatusCommand::SnapFocusedWindow:
        return showSnapGrid();
    case StatusCommand::GatherWindows:
        return gatherStrayWindows();
    case StatusCommand::ToggleFocusMode:
        return toggleFocusModeFromMenu();
    case StatusCommand::ShowOnboarding:
        return m_windows.showOnboarding();
    case StatusCommand::Quit:
        Q_EMIT quitRequested();
        return;
    }
}

void ShellCommands::openEditor()
{
    m_windows.showMainWindowOnLayouts();
}

void ShellCommands::openSettings()
{
    m_windows.showMainWindowOnSettings();
}

void ShellCommands::applyLayoutFromMenu(const MenuPayload &payload)
{
    const LayoutBindingRequest *request = std::get_if<LayoutBindingRequest>(&payload);
    if (!request)
        return;
    m_layouts.bind(request->displayUUID, request->layoutID);
}

void ShellCommands::unbindFromMenu(const MenuPayload &payload)
{
    const std::optional<QString> displayUUID = stringPayload(payload);
    if (!displayUUID)
        return;
    // As binding does, the display's live layout goes too; otherwise it would stay in force
    // while the menu shows the default.
    m_layouts.clearLiveOverride(*displayUUID);
    // The bindings are replaced as a whole list, so the ones to keep are gathered first: with
    // displays A and B bound, unbinding A hands over B's binding alone. With no active profile the
    // list handed over is empty.
    QList<DisplayBinding> kept;
    if (const std::optional<DisplayProfile> active = m_layouts.activeProfile()) {
        for (const DisplayBinding &binding : active->bindings) {
            if (binding.displayUUID != *displayUUID)
                kept.append(binding);
        }
    }
    m_layouts.setBindings(kept);
    m_layouts.save();
}

void ShellCommands::activateProfileFromMenu(const MenuPayload &payload)
{
    if (const std::optional<QUuid> id = uuidPayload(payload))
        m_layouts.setActiveProfile(*id, true);
}

void ShellCommands::restoreSessionFromMenu(const MenuPayload &payload)
{
    const std::optional<QUuid> id = uuidPayload(payload);
    if (!id)
        return;
    // The scene is looked up again by id, since it may have been deleted after the menu was built;
    // then nothing matches and no restore is asked for.
    for (const WindowSession &session : m_sessions.sessions()) {
        if (session.id != *id)
            continue;
        Q_EMIT sceneRestoreRequested(session);
        return;
    }
}

std::optional<Screen> ShellCommands::activeWindowScreen() const
{
    const std::optional<WindowRef> active = m_windowSystem.activeWindow();
    if (!active)
        return std::nullopt;
    const std::optional<WindowInfo> info = m_windowSystem.windowInfo(*active, WindowInfo::Frame);
    if (!info)
        return std::nullopt;
    // The frame is converted to the display manager's coordinates before the lookup. The centre
    // decides for a window across two displays: with 100 px of its width on the left one and 300
    // px on the right, the centre lies 200 px in, on the right display.
    return m_displays.screen(ZoneGeometry::cocoaRect(m_displays.displaySystem(), info->frame).center());
}

// Tries the display under the pointer, then the one with the active window, then the primary one,
// then the first in the list. None is left only when there is no display at all.
std::optional<Screen> ShellCommands::targetScreen() const
{
    // The pointer's window space flips into screen space by the same formula.
    if (std::optional<Screen> screen = m_displays.screen(ZoneGeometry::axPoint(m_displays.displaySystem(), m_pointer.state().position)))
        return screen;
    if (std::optional<Screen> screen = activeWindowScreen())
        return screen;
    const QList<Screen> &screens = m_displays.screens();
    // Reached when neither the pointer nor an active window leads to a display, for example when
    // no window is active and the pointer's position lies on none.
    for (const Screen &screen : screens) {
        if (screen.primary)
            return screen;
    }
    if (screens.isEmpty())
        return std::nullopt;
    return screens.first();
}

void ShellCommands::tileWindowsIntoLayout()
{
    // With no display to work on, no signal is sent, so receivers can count on a real screen.
    if (const std::optional<Screen> screen = targetScreen())
        Q_EMIT tileRequested(*screen);
}

void ShellCommands::gatherStrayWindows()
{
    if (const std::optional<Screen> screen = targetScreen())
        Q_EMIT gatherRequested(*screen);
}

void ShellCommands::showSnapGrid()
{
    Q_EMIT snapGridRequested();
}

void ShellCommands::toggleFocusModeFromMenu()
{
    m_overlays.toggleFocusMode();
}

void ShellCommands::promptSaveSession()
{
    // The field starts with the current date and time, so accepting the prompt unchanged still
    // gives the scene a telling name.
    const std::optional<QString> answer = m_dialogs.askForName(NamePrompt{L10n::text("Save Scene"),
        L10n::text("Captures the position of every open window across every running app."),
        DateText::mediumDateShortTime(QDateTime::currentDateTime()), L10n::text("Scene name"), L10n::text("Save")});
    if (!answer)
        return;
    // Trimming comes before the test, so a name of spaces alone counts as blank, and " Work " is
    // captured as "Work".
    const QString name = answer->trimmed();
    if (name.isEmpty())
        return;
    Q_EMIT sceneCaptureRequested(name);
}

// Screens without an identity are left out, so a position here is no screen index, unlike in
// StoreWorld::screenIdentities().
QStringList ShellCommands::connectedDisplayUUIDs() const
{
    QStringList uuids;
    for (const Screen &screen : m_displays.screens()) {
        if (const std::optional<QString> uuid = DisplayManager::displayUUID(screen))
            uuids.append(*uuid);
    }
    return uuids;
}

void ShellCommands::promptNewProfileFromCurrent()
{
    // Taken once, before the dialog opens, and used for both the question and the capture. The
    // profile then holds the displays the user was told about, even if one is plugged in or
    // removed while the dialog waits.
    const QStringList uuids = connectedDisplayUUIDs();
    // Also the case when displays are connected but none of them has an identity.
    if (uuids.isEmpty()) {
        m_dialogs.warn(L10n::text("No displays detected"),
            L10n::text("Paneloom can't capture a profile without at least one connected display."));
        return;
    }
    const std::optional<QString> answer = m_dialogs.askForName(NamePrompt{L10n::text("New Display Profile"),
        L10n::plural("Captures the current display set (%n display) with the bindings from the active profile. The "
                     "new profile will auto-activate whenever this display set is connected.",
            "Captures the current display set (%n displays) with the bindings from the active profile. The new "
            "profile will auto-activate whenever this display set is connected.",
            uuids.size()),
        nextUntitledProfileName(m_layouts.profiles()), L10n::text("Profile name"), L10n::text("Create")});
    if (!answer)
        return;
    const QString name = answer->trimmed();
    if (name.isEmpty())
        return;
    // The profile must be added first: activating it needs the id that the returned record
    // carries.
    const DisplayProfile profile = m_layouts.addProfileCapturingDisplayUUIDs(name, uuids);
    m_layouts.setActiveProfile(profile.id, true);
}

QString ShellCommands::nextUntitledProfileName(const QList<DisplayProfile> &profiles)
{
    // The leading :: picks the free function; without it the name would find this method again and
    // recurse without end.
    return ::nextUntitledProfileName(profiles);
}
