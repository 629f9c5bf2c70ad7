#pragma once

#include "Hotkeys/Direction.h"
#include "Hotkeys/Hotkey.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <map>
#include <optional>

class ActionRun;

// What a key chord can be bound to. A value: a case with its payload. In stored data an action
// is identified only by its storage key (rawKey).
//
// Everything about a case (storage key, the handler that carries it out, payload, titles, group,
// the cases offered, default chords, how it runs) is one row of the table in HotkeyAction.cpp, in
// the order of Kind: a new case is a value of Kind, its row, and its handler function.
class HotkeyAction
{
public:
    enum class Kind {
        moveToZone,
        moveToZoneOnDisplay,
        stepZone,
        expandZone,
        shrinkZone,
        fillDisplay,
        centerOnDisplay,
        moveToDisplay,
        cycleLayout,
        cycleWindowsInZone,
        sizeCycle,
        tileWindowsIntoLayout,
        switchToLayout,
        maximizeHeight,
        maximizeWidth,
        almostMaximize,
        restoreLastPosition,
        firstThird,
        centerThird,
        lastThird,
        makeLarger,
        makeSmaller,
        showSnapPalette,
        toggleFocusMode,
        runScene, // stays last: the table's completeness check counts on it
    };

    // Zone and display numbers count from 1.
    static HotkeyAction moveToZone(qint64 zone);
    static HotkeyAction moveToZoneOnDisplay(qint64 zone, qint64 display);
    static HotkeyAction stepZone(Direction direction);
    static HotkeyAction expandZone(Direction direction);
    static HotkeyAction shrinkZone(Direction direction);
    static HotkeyAction moveToDisplay(Direction direction);
    static HotkeyAction cycleWindowsInZone(Direction direction);
    static HotkeyAction sizeCycle(Direction direction);
    static HotkeyAction switchToLayout(const QUuid &layoutID);
    static HotkeyAction runScene(const QUuid &sceneID);
    static HotkeyAction fillDisplay() { return HotkeyAction(Kind::fillDisplay); }
    static HotkeyAction centerOnDisplay() { return HotkeyAction(Kind::centerOnDisplay); }
    static HotkeyAction cycleLayout() { return HotkeyAction(Kind::cycleLayout); }
    static HotkeyAction tileWindowsIntoLayout() { return HotkeyAction(Kind::tileWindowsIntoLayout); }
    static HotkeyAction maximizeHeight() { return HotkeyAction(Kind::maximizeHeight); }
    static HotkeyAction maximizeWidth() { return HotkeyAction(Kind::maximizeWidth); }
    static HotkeyAction almostMaximize() { return HotkeyAction(Kind::almostMaximize); }
    static HotkeyAction restoreLastPosition() { return HotkeyAction(Kind::restoreLastPosition); }
    static HotkeyAction firstThird() { return HotkeyAction(Kind::firstThird); }
    static HotkeyAction centerThird() { return HotkeyAction(Kind::centerThird); }
    static HotkeyAction lastThird() { return HotkeyAction(Kind::lastThird); }
    static HotkeyAction makeLarger() { return HotkeyAction(Kind::makeLarger); }
    static HotkeyAction makeSmaller() { return HotkeyAction(Kind::makeSmaller); }
    static HotkeyAction showSnapPalette() { return HotkeyAction(Kind::showSnapPalette); }
    static HotkeyAction toggleFocusMode() { return HotkeyAction(Kind::toggleFocusMode); }

    Kind kind() const { return m_kind; }
    // The payload; meaningful only for the cases that carry it.
    qint64 zone() const { return m_zone; }
    qint64 display() const { return m_display; }
    Direction direction() const { return m_direction; }
    // The layout of switchToLayout or the scene of runScene.
    const QUuid &uuid() const { return m_uuid; }

    // The headings the Shortcuts page sorts the actions under, in no particular order.
    enum class Group {
        moveToZone,
        throwToZoneOnDisplay,
        stepThroughZones,
        expandWindow,
        shrinkWindow,
        window,
        displays,
        halvesAndFractions,
        layouts,
        switchToLayout,
        runScene,
        tools,
    };

    // runScene, showSnapPalette and toggleFocusMode: carried out by the application itself.
    bool isApplicationAction() const;
    // Carries the action out on one window (WindowActions runs it); none exactly for the
    // application actions.
    using Handler = void (*)(const ActionRun &run);
    Handler handler() const;
    // Runs on a window in full screen without taking it out first.
    bool runsInFullScreen() const;
    // Records neither a restore point nor the frame the window settles at.
    bool keepsRestorePoint() const;

    // The storage key: "moveToZone.3", "moveToZoneOnDisplay.2.1", "stepZone.up",
    // "switchToLayout.<UPPER-CASE UUID>", "fillDisplay", ...
    QString rawKey() const;
    // The action of a storage key: the listed actions and every switchToLayout and runScene
    // key; anything else gives none.
    static std::optional<HotkeyAction> from(const QString &rawKey);

    // The actions offered to the user, in order.
    static QList<HotkeyAction> allCases();

    QString title() const;
    Group group() const;
    QString groupTitle() const;

    // The chords an action has until the user binds it otherwise.
    static const std::map<HotkeyAction, Hotkey> &defaultBindings();

    friend bool operator==(const HotkeyAction &, const HotkeyAction &) = default;
    friend bool operator<(const HotkeyAction &a, const HotkeyAction &b);
    friend size_t qHash(const HotkeyAction &action, size_t seed) noexcept;

private:
    explicit HotkeyAction(Kind kind)
        : m_kind(kind)
    { }

    Kind m_kind;
    qint64 m_zone = 0;
    qint64 m_display = 0;
    Direction m_direction = Direction::left;
    QUuid m_uuid;
};

size_t qHash(const HotkeyAction &action, size_t seed = 0) noexcept;

template<>
struct std::hash<HotkeyAction>
{
    size_t operator()(const HotkeyAction &action) const noexcept { return qHash(action); }
};
