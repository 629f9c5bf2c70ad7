#include "App/ShellCommands.h"

#include "Display/DisplayManager.h"
#include "Localization/DateText.h"
#include "Localization/L10n.h"
#include "Logging/Log.h"
#include "Models/JsonCodec.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Platform/Platform.h"
#include "Window/ZoneGeometry.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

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
    const QUuid id = QUuid::fromString(*text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

std::optional<QString> askWithDialog(const ShellCommands::NamePrompt &prompt)
{
    QDialog dialog;
    dialog.setWindowTitle(prompt.message);
    auto *layout = new QVBoxLayout(&dialog);
    QLabel *message = plainLabel(prompt.message, &dialog);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    layout->addWidget(plainLabel(prompt.informative, &dialog));
    auto *field = new QLineEdit(prompt.text, &dialog);
    field->setPlaceholderText(prompt.placeholder);
    field->setMinimumWidth(260);
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *confirm = buttons->addButton(prompt.confirm, QDialogButtonBox::AcceptRole);
    buttons->addButton(L10n::text("Cancel"), QDialogButtonBox::RejectRole);
    confirm->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    field->selectAll();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}

void warnWithMessageBox(const QString &message, const QString &informative)
{
    QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(informative);
    box.exec();
}

} // namespace

ShellCommands::ShellCommands(LayoutStore &layouts, SessionStore &sessions, DisplayManager &displays,
    OwnedWindows &windows, OverlayControls &overlays, WindowSystem &windowSystem, QObject *parent)
    : QObject(parent)
    , m_layouts(layouts)
    , m_sessions(sessions)
    , m_displays(displays)
    , m_windows(windows)
    , m_overlays(overlays)
{
    askForName = askWithDialog;
    warn = warnWithMessageBox;
    pointer = []() -> std::optional<QPointF> {
        // Qt's global pixels are window space; the flip is its own inverse.
        return ZoneGeometry::axPoint(QPointF(QCursor::pos()));
    };
    activeWindowScreen = [this, &windowSystem]() -> std::optional<Screen> {
        const std::optional<WindowRef> active = windowSystem.activeWindow();
        if (!active)
            return std::nullopt;
        const std::optional<WindowInfo> info = windowSystem.windowInfo(*active, WindowInfo::Frame);
        if (!info)
            return std::nullopt;
        return m_displays.screen(ZoneGeometry::cocoaRect(info->frame).center());
    };
    quit = [] { QCoreApplication::quit(); };
}

void ShellCommands::run(const MenuEntry &entry)
{
    switch (entry.command) {
    case StatusCommand::None:
        return;
    case StatusCommand::OpenEditor:
        return openEditor();
    case StatusCommand::ApplyLayout:
        return applyLayoutFromMenu(entry.payload);
    case StatusCommand::Unbind:
        return unbindFromMenu(entry.payload);
    case StatusCommand::ActivateProfile:
        return activateProfileFromMenu(entry.payload);
    case StatusCommand::NewProfile:
        return promptNewProfileFromCurrent();
    case StatusCommand::ManageProfiles:
    case StatusCommand::ManageScenes:
    case StatusCommand::OpenSettings:
        return openSettings();
    case StatusCommand::SaveScene:
        return promptSaveSession();
    case StatusCommand::RunScene:
        return restoreSessionFromMenu(entry.payload);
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
        if (quit)
            quit();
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
    for (const WindowSession &session : m_sessions.sessions()) {
        if (session.id != *id)
            continue;
        if (restoreScene)
            restoreScene(session);
        else
            Log::session().info(
                QStringLiteral("Scene restore is not available yet; '%1' not restored").arg(session.name));
        return;
    }
}

std::optional<Screen> ShellCommands::targetScreen() const
{
    if (pointer) {
        if (const std::optional<QPointF> at = pointer()) {
            if (std::optional<Screen> screen = m_displays.screen(*at))
                return screen;
        }
    }
    if (activeWindowScreen) {
        if (std::optional<Screen> screen = activeWindowScreen())
            return screen;
    }
    const QList<Screen> &screens = m_displays.screens();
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
    const std::optional<Screen> screen = targetScreen();
    if (!screen)
        return;
    if (!tileWindowsIntoActiveLayout) {
        Log::app().info(QStringLiteral("Tiling windows is not available yet"));
        return;
    }
    tileWindowsIntoActiveLayout(*screen);
}

void ShellCommands::gatherStrayWindows()
{
    const std::optional<Screen> screen = targetScreen();
    if (!screen)
        return;
    if (!gatherOffScreenWindows) {
        Log::app().info(QStringLiteral("Gathering windows is not available yet"));
        return;
    }
    const int moved = gatherOffScreenWindows(*screen);
    Log::app().info(QStringLiteral("Gather stray windows: moved %1").arg(moved));
}

void ShellCommands::showSnapGrid()
{
    if (!showSnapGridPopover) {
        Log::app().info(QStringLiteral("The snap grid is not available yet"));
        return;
    }
    showSnapGridPopover();
}

void ShellCommands::toggleFocusModeFromMenu()
{
    m_overlays.toggleFocusMode();
}

void ShellCommands::promptSaveSession()
{
    if (!askForName)
        return;
    const std::optional<QString> answer = askForName(NamePrompt{L10n::text("Save Scene"),
        L10n::text("Captures the position of every open window across every running app."),
        DateText::mediumDateShortTime(QDateTime::currentDateTime()), L10n::text("Scene name"), L10n::text("Save")});
    if (!answer)
        return;
    const QString name = answer->trimmed();
    if (name.isEmpty())
        return;
    if (!captureScene) {
        Log::session().info(QStringLiteral("Scene capture is not available yet; '%1' not saved").arg(name));
        return;
    }
    captureScene(name);
}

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
    const QStringList uuids = connectedDisplayUUIDs();
    if (uuids.isEmpty()) {
        if (warn)
            warn(L10n::text("No displays detected"),
                L10n::text("Paneloom can't capture a profile without at least one connected display."));
        return;
    }
    if (!askForName)
        return;
    const std::optional<QString> answer = askForName(NamePrompt{L10n::text("New Display Profile"),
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
    const DisplayProfile profile = m_layouts.addProfileCapturingDisplayUUIDs(name, uuids);
    m_layouts.setActiveProfile(profile.id, true);
}

QString ShellCommands::nextUntitledProfileName(const QList<DisplayProfile> &profiles)
{
    return ::nextUntitledProfileName(profiles);
}
