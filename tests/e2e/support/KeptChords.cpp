#include "support/KeptChords.h"

#include "support/TestMessages.h"

namespace KeptChords {

QStringList of(XSession::WindowManager manager, bool asItComes)
{
    switch (manager) {
    case XSession::WindowManager::Openbox:
        // tests/e2e/openbox-rc.xml binds no keys.
        return {};
    case XSession::WindowManager::IceWM:
        if (asItComes) {
            // icewm's preferences as they come: KeySysWorkspace1..9, 11 and 12 on Alt+Ctrl with
            // the digits, "minus" and "equal"; KeySysWorkspacePrev, Next and Last (with Shift:
            // their TakeWin) on the arrows; KeySysCollapseTaskBar on Alt+Ctrl+h.
            return {QStringLiteral("Ctrl+Alt+1"), QStringLiteral("Ctrl+Alt+2"), QStringLiteral("Ctrl+Alt+3"),
                QStringLiteral("Ctrl+Alt+4"), QStringLiteral("Ctrl+Alt+5"), QStringLiteral("Ctrl+Alt+6"),
                QStringLiteral("Ctrl+Alt+7"), QStringLiteral("Ctrl+Alt+8"), QStringLiteral("Ctrl+Alt+9"),
                QStringLiteral("Ctrl+Alt+-"), QStringLiteral("Ctrl+Alt+="), QStringLiteral("Ctrl+Alt+Left"),
                QStringLiteral("Ctrl+Alt+Right"), QStringLiteral("Ctrl+Alt+Down"), QStringLiteral("Ctrl+Alt+Shift+Left"),
                QStringLiteral("Ctrl+Alt+Shift+Right"), QStringLiteral("Ctrl+Alt+Shift+Down"),
                QStringLiteral("Ctrl+Alt+H")};
        }
        // tests/e2e/icewm-preferences frees the workspace chords; KeySysCollapseTaskBar stays.
        return {QStringLiteral("Ctrl+Alt+H")};
    case XSession::WindowManager::Xfwm4:
        // xfwm4's shortcuts as xfconf has them (xfce4-keyboard-shortcuts.xml): up, down, left
        // and right_workspace_key on <Primary><Alt> with the arrows. The move_window_*_key chords
        // listed there on <Primary><Shift><Alt> it does not grab as the tests start it: the
        // program takes those.
        return {QStringLiteral("Ctrl+Alt+Left"), QStringLiteral("Ctrl+Alt+Right"), QStringLiteral("Ctrl+Alt+Up"),
            QStringLiteral("Ctrl+Alt+Down")};
    case XSession::WindowManager::Fluxbox:
        // fluxbox's keys file: PrevWorkspace and NextWorkspace on Control Mod1 Left and Right.
        return {QStringLiteral("Ctrl+Alt+Left"), QStringLiteral("Ctrl+Alt+Right")};
    }
    return {};
}

void expect(const XSession &x)
{
    expect(x.windowManager(), x.windowManagerDefaults());
}

void expect(XSession::WindowManager manager, bool asItComes)
{
    for (const QString &chord : of(manager, asItComes))
        expectHeld(chord);
}

void expectHeld(const QString &chord)
{
    TestMessages::expect(QStringLiteral("hotkeys"), QStringLiteral(" at %1 — another program holds this chord").arg(chord));
}

} // namespace KeptChords
