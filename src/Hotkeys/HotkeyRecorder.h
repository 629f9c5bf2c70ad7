#pragma once

#include "Hotkeys/Hotkey.h"
#include "Hotkeys/HotkeyAction.h"
#include "Hotkeys/HotkeyConflicts.h"

#include <QPointer>
#include <QUuid>
#include <QWindow>
#include <QWidget>

#include <functional>
#include <optional>

class HotkeyBindings;
class KeyboardLayout;
class QAbstractButton;
class QKeyEvent;
class QToolButton;

// The control that shows and changes the chord of one action: a field showing the chord
// (clicked, it records the next chord typed in this application), and a button that removes
// the chord. A chord that another action holds, or that the desktop uses, is bound only after
// the user confirms it.
//
// While recording, every key press of the application (and the shortcut check before it) goes
// to the recorder and nowhere else; holding modifiers shows nothing. Escape cancels. While it
// records and its window is the active one, the recorder holds the keyboard, so that a chord
// bound as a global hot key (ours or another program's) reaches it instead of running. The
// keyboard goes back as soon as the window stops being active (another window activated, the
// window minimised, hidden or closed, another workspace shown), so the user's typing elsewhere
// always reaches where it is typed; it is taken again when the window is active once more and
// the recorder still records. Every way out of recording lets the keyboard go.
// A chord another program holds counts as a desktop shortcut. A chord made with a key no chord can
// hold (Print, Pause, a media key) is refused in the field, which names it and says why, and the
// recorder goes on recording.
class HotkeyRecorder : public QWidget
{
    Q_OBJECT
public:
    struct PendingAssignment
    {
        QUuid id; // new for every conflict, so each raises its own confirmation
        Hotkey hotkey;
        HotkeyConflict conflict;
    };

    // Shows the confirmation and calls `done` once: true for the destructive button, false for
    // cancel. The default presenter opens a window-modal alert.
    using AlertPresenter = std::function<void(QWidget *parent, const QString &title, const QString &message,
        const QString &destructiveTitle, std::function<void(bool)> done)>;

    // `layout` names the keys and turns presses into key numbers; none: no key can be recorded.
    HotkeyRecorder(HotkeyBindings &bindings, const HotkeyAction &action, const KeyboardLayout *layout,
        QWidget *parent = nullptr);
    ~HotkeyRecorder() override;

    const HotkeyAction &action() const { return m_action; }
    bool isRecording() const { return m_isRecording; }
    // Whether the recorder holds the keyboard now.
    bool holdsKeyboard() const { return !m_keyboardGrab.isNull(); }
    void setRecording(bool recording);
    const std::optional<PendingAssignment> &pendingAssignment() const { return m_pendingAssignment; }

    // The field's text: "Type a shortcut…" while recording, else the chord, else "—"; after a
    // refused chord, while still recording, that chord and why it cannot be used.
    QString label() const;
    // The chord of the last press refused while recording ("Ctrl+Shift+Print"); none when nothing
    // was refused since recording began.
    const std::optional<QString> &refusedChord() const { return m_refusedChord; }
    // The text a press makes that holds a modifier but whose key no chord can hold: the chord as
    // typed, with the key as its keycap names it; none for every other press.
    static std::optional<QString> refusedChordText(const QKeyEvent &event, const KeyboardLayout *layout);
    // The chord a key press makes: none for a modifier alone, a key no chord can name, or a key
    // without any of Super, Alt, Shift and Control.
    static std::optional<Hotkey> chord(const QKeyEvent &event, const KeyboardLayout *layout);
    // "Reassign" for a collision with another action, "Use Anyway" for a desktop shortcut.
    static QString useAnywayLabel(const HotkeyConflict &conflict);

    void setAlertPresenter(AlertPresenter presenter) { m_presentAlert = std::move(presenter); }

    QAbstractButton *field() const { return m_field; }
    QToolButton *clearButton() const { return m_clearButton; }

Q_SIGNALS:
    void recordingChanged(bool recording);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void startMonitor();
    void removeMonitor();
    // Takes the keyboard while the monitor is installed and the window is active; lets it go
    // otherwise.
    void followActivation();
    void handle(QKeyEvent *event);
    void confirm(const PendingAssignment &pending);
    void refresh();

    HotkeyBindings &m_bindings;
    const HotkeyAction m_action;
    const KeyboardLayout *m_layout;
    bool m_isRecording = false;
    bool m_monitorInstalled = false;
    // The window holding the keyboard while recording.
    QPointer<QWindow> m_keyboardGrab;
    std::optional<PendingAssignment> m_pendingAssignment;
    std::optional<QString> m_refusedChord;
    // The refused chord's key, named in the reason.
    QString m_refusedKey;
    AlertPresenter m_presentAlert;
    QAbstractButton *m_field = nullptr;
    QToolButton *m_clearButton = nullptr;
};
