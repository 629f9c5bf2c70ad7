#pragma once

#include "Hotkeys/Hotkey.h"
#include "Settings/SnapModifier.h"

#include <QDialog>

#include <functional>
#include <optional>

class DSLabel;
class HotkeyBindings;
class KeyboardLayout;
class Preferences;
class QLabel;
class QPushButton;

// The tips window's content: how to drag-snap with the user's modifier keys, which chords move
// the focused window into zones, and where layouts are edited. "Got it" (also Return) hands back
// through `onDismiss`; closing the window from its title bar does not.
class FirstRunTourView : public QDialog
{
    Q_OBJECT
public:
    // Chords are written with the key names of `keyboardLayout` (none: only the fixed names).
    FirstRunTourView(Preferences &preferences, HotkeyBindings &hotkeys, const KeyboardLayout *keyboardLayout,
        std::function<void()> onDismiss, QWidget *parent = nullptr);

    // The tip texts as rich text: chords and key names in bold monospace, every part escaped.
    static QString detailForDragSnap(SnapModifier snap, SnapModifier span);
    static QString detailForHotkeys(std::optional<Hotkey> zone1, std::optional<Hotkey> zone9,
        std::optional<Hotkey> cycleLayout, const KeyboardLayout *keyboardLayout);
    // The chords of zones 1 and 9 when both are bound with the same modifiers.
    static std::optional<std::pair<QString, QString>> moveToZoneChordRange(
        std::optional<Hotkey> zone1, std::optional<Hotkey> zone9, const KeyboardLayout *keyboardLayout);

    QLabel *dragSnapDetail() const { return m_dragDetail; }
    QLabel *hotkeysDetail() const { return m_hotkeysDetail; }
    QPushButton *gotItButton() const { return m_gotIt; }

private:
    void refresh();
    QWidget *tipRow(QWidget *image, const QString &title, QLabel *detail);
    DSLabel *detailLabel(const QString &richText);
    // 540 wide, as tall as the content at that width.
    void fitHeight();

    Preferences &m_preferences;
    HotkeyBindings &m_hotkeys;
    const KeyboardLayout *m_keyboardLayout;
    std::function<void()> m_onDismiss;
    QLabel *m_dragDetail = nullptr;
    QLabel *m_hotkeysDetail = nullptr;
    QPushButton *m_gotIt = nullptr;
};
