/*
 * Words the warnings for a chord that is already taken and holds the table of desktop shortcuts
 * that chords are compared with. HotkeyBindings::assignmentConflict() asks name() for a match and
 * wraps the result in a conflict, whose humanDescription() later supplies the text. The table is
 * built on first use and then shared by later lookups.
 */
#include "Hotkeys/HotkeyConflicts.h"

// Kept apart from the longer description so that the short sentence can also be shown alone;
// humanDescription() appends its advice to it, which is why that advice starts with a space.
QString HotkeyConflict::heldElsewhereText()
{
    return QStringLiteral("Another program holds this shortcut.");
}

QString HotkeyConflict::humanDescription() const
{
    // The fields are tested in turn and the first one set decides the wording. A desktop shortcut
    // has no test of its own: it is what remains when there is neither an existing action nor
    // another program, and only then is m_name used.
    if (m_existing) {
        return QStringLiteral("Already used by \"") + m_existing->title()
            + QStringLiteral("\". Recording will move the shortcut to this action.");
    }
    if (m_heldElsewhere)
        return heldElsewhereText()
            + QStringLiteral(" Recording it keeps it here, but it works only once that program lets it go.");
    return QStringLiteral("Conflicts with the desktop's \"") + m_name
        + QStringLiteral("\" shortcut. Recording it may shadow or be shadowed by the system.");
}

namespace SystemHotkeys {

const std::vector<Entry> &entries()
{
    // The lambda runs once, on the first call, and the language makes that initialization
    // thread-safe. The returned reference stays valid until the program's static objects are
    // destroyed.
    static const std::vector<Entry> table = [] {
        constexpr std::uint32_t super = Hotkey::commandMask;
        constexpr std::uint32_t shift = Hotkey::shiftMask;
        constexpr std::uint32_t alt = Hotkey::optionMask;
        constexpr std::uint32_t ctrl = Hotkey::controlMask;
        // Keys by the position-based numbers chords are stored with (Hotkeys/Hotkey.h).
        constexpr std::uint32_t tab = 48, grave = 50, space = 49, backspace = 51, del = 117;
        constexpr std::uint32_t left = 123, right = 124, down = 125, up = 126;
        // A row is a key together with its exact modifiers, so one key may appear several times:
        // 17 is Open Terminal with ctrl and alt, but New Tab with ctrl alone.
        std::vector<Entry> rows = {
            {tab, alt, QStringLiteral("Switch Windows")},
            {tab, alt | shift, QStringLiteral("Switch Windows (Reverse)")},
            {tab, super, QStringLiteral("Switch Applications")},
            {tab, super | shift, QStringLiteral("Switch Applications (Reverse)")},
            {grave, alt, QStringLiteral("Switch Windows of an Application")},
            {118, alt, QStringLiteral("Close Window")},
            {120, alt, QStringLiteral("Run a Command")},
            {space, alt, QStringLiteral("Window Menu")},
            {space, ctrl, QStringLiteral("Input Method Switch")},
            {space, super, QStringLiteral("Switch Input Source")},
            {del, ctrl | alt, QStringLiteral("Log Out")},
            {backspace, ctrl | alt, QStringLiteral("Restart the X Server")},
            {17, ctrl | alt, QStringLiteral("Open Terminal")},
            {37, ctrl | alt, QStringLiteral("Lock Screen")},
        };
        // Ctrl+Alt+F1 ... F12 switch to the virtual consoles.
        const std::uint32_t functionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};
        // The function keys' numbers do not run in sequence, so the console number comes from the
        // position in the array: index 0 is key 122 and console 1, index 10 is key 103 and console
        // 11. The bound must match the array's length.
        for (int i = 0; i < 12; ++i)
            rows.push_back({functionKeys[i], ctrl | alt, QStringLiteral("Switch to Virtual Console %1").arg(i + 1)});
        // The last of these rows has no modifiers and so matches the bare key only; the same key
        // 103 with ctrl and alt is found among the console rows above.
        rows.insert(rows.end(),
            {
                {left, ctrl | alt, QStringLiteral("Switch to Workspace on the Left")},
                {right, ctrl | alt, QStringLiteral("Switch to Workspace on the Right")},
                {up, ctrl | alt, QStringLiteral("Switch to Workspace Above")},
                {down, ctrl | alt, QStringLiteral("Switch to Workspace Below")},
                {left, ctrl | alt | shift, QStringLiteral("Move Window to Workspace on the Left")},
                {right, ctrl | alt | shift, QStringLiteral("Move Window to Workspace on the Right")},
                {up, ctrl | alt | shift, QStringLiteral("Move Window to Workspace Above")},
                {down, ctrl | alt | shift, QStringLiteral("Move Window to Workspace Below")},
                {37, super, QStringLiteral("Lock Screen")},
                {2, super, QStringLiteral("Show Desktop")},
                {0, super, QStringLiteral("Show Applications")},
                {left, super, QStringLiteral("Tile Window Left")},
                {right, super, QStringLiteral("Tile Window Right")},
                {up, super, QStringLiteral("Maximize Window")},
                {down, super, QStringLiteral("Restore Window")},
                {4, super, QStringLiteral("Hide Window")},
                {12, ctrl, QStringLiteral("Quit")},
                {13, ctrl, QStringLiteral("Close Window")},
                {45, ctrl, QStringLiteral("New")},
                {31, ctrl, QStringLiteral("Open")},
                {35, ctrl, QStringLiteral("Print")},
                {1, ctrl, QStringLiteral("Save")},
                {17, ctrl, QStringLiteral("New Tab")},
                {6, ctrl, QStringLiteral("Undo")},
                {6, ctrl | shift, QStringLiteral("Redo")},
                {8, ctrl, QStringLiteral("Copy")},
                {7, ctrl, QStringLiteral("Cut")},
                {9, ctrl, QStringLiteral("Paste")},
                {0, ctrl, QStringLiteral("Select All")},
                {3, ctrl, QStringLiteral("Find")},
                {103, 0, QStringLiteral("Toggle Fullscreen")},
            });
        return rows;
    }();
    return table;
}

std::optional<QString> name(const Hotkey &hotkey)
{
    for (const Entry &entry : entries()) {
        // Modifiers are compared as a whole, not as a subset. Tab with alt gives Switch Windows,
        // adding shift gives the reverse entry, and tab with ctrl and alt gives none. An
        // additional bit outside the four masks would also prevent a match. The first matching row
        // wins, so a second row with the same chord would never be reported.
        if (entry.keyCode == hotkey.keyCode && entry.modifiers == hotkey.carbonModifiers)
            return entry.name;
    }
    return std::nullopt;
}

} // namespace SystemHotkeys
