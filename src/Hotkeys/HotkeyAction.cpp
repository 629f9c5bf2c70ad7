/*
 * Describes the hotkey actions through two constant tables, one row per Kind and one per Group. An
 * action holds a kind and its payload; its handler, traits, storage key, titles and default chords
 * are looked up in its row by the enumerator's value, which is why the row order is checked at
 * compile time. allCases() expands the rows into the offered actions, and the lookup that from()
 * uses to read storage keys is built from that list. That lookup and the default bindings are
 * built on first use and kept for the rest of the run.
 */
#include "Hotkeys/HotkeyAction.h"

#include "Hotkeys/DisplayHandlers.h"
#include "Hotkeys/LayoutHandlers.h"
#include "Hotkeys/ZoneHandlers.h"
#include "Localization/L10n.h"
#include "Models/JsonCodec.h"

#include <QHash>

#include <tuple>

namespace {

using Kind = HotkeyAction::Kind;
using Group = HotkeyAction::Group;

// What a case carries besides its kind, which is also what its storage key adds after a dot.
enum class Payload { none, zone, zoneOnDisplay, direction, uuid };

// Bits, so a row can combine them, as showSnapPalette does. inFullScreen has a second effect:
// keepsRestorePoint() is true for it as well.
enum Trait : unsigned {
    byApplication = 1u << 0, // carried out by the application, not on a window
    inFullScreen = 1u << 1, // runs on a window in full screen as it is
    leavesRestorePoint = 1u << 2, // records neither a restore point nor the settled frame
};

// The bit of a direction in KindRow::offered; allCases() tests with the same function.
constexpr unsigned directionBit(Direction direction)
{
    return 1u << unsigned(direction);
}
constexpr unsigned leftRight = directionBit(Direction::left) | directionBit(Direction::right);
constexpr unsigned everyDirection = leftRight | directionBit(Direction::up) | directionBit(Direction::down);

// One chord of a row's defaults. Elements a row leaves out are zero and are skipped by
// defaultBindings().
struct DefaultChord
{
    // The zone of a zone case, the Direction of a directional case; 0 otherwise.
    qint64 at = 0;
    // Cannot mark an unused slot itself, as 0 is a real key.
    std::uint32_t keyCode = 0;
    // Every default chord holds modifiers; none marks an unused slot.
    std::uint32_t modifiers = 0;
};

// Shared modifier sets for the table: Control with Alt is 0x1800, with Shift added 0x1A00, with
// Super added 0x1900.
constexpr std::uint32_t co = Hotkey::controlMask | Hotkey::optionMask;
constexpr std::uint32_t coShift = co | Hotkey::shiftMask;
constexpr std::uint32_t coCommand = co | Hotkey::commandMask;
// The directions as DefaultChord::at, short to keep the rows on a line.
constexpr qint64 L = qint64(Direction::left), R = qint64(Direction::right), U = qint64(Direction::up),
                 D = qint64(Direction::down);

// An aggregate filled by position in kindTable, so moving a field here means reordering each row.
struct KindRow
{
    // Must equal the row's index, since row() uses the kind as an index.
    Kind kind;
    // The storage key, or its part before the payload.
    const char *key;
    // What carries the action out on a window; none for the application's own actions.
    HotkeyAction::Handler handler;
    // Selects which fields of an action count for this kind, in its storage key, its title and its
    // cases.
    Payload payload;
    Group group;
    // The English title; a directional case has one per Direction, in its order. A zone title
    // takes the zone as %1 and the display as %2.
    std::array<const char *, 4> titles;
    // The cases offered to the user: a directional case's directions (bits of directionBit), in
    // the order of Direction; for the other cases any bit offers them all (zones 1–9 on
    // displays 1–3), none offers none.
    unsigned offered;
    // A combination of Trait bits, 0 for none.
    unsigned traits;
    // Nine slots, enough for one chord per zone of moveToZone, the longest list in the table.
    std::array<DefaultChord, 9> defaults;
};

// One row per Kind, in its order; allCases() lists the offered cases in this order.
// clang-format off
constexpr KindRow kindTable[] = {
    {Kind::moveToZone, "moveToZone", ZoneHandlers::moveToZone,
        Payload::zone, Group::moveToZone, {"Move to Zone %1"}, 1, 0,
        {{{1, 18, co}, {2, 19, co}, {3, 20, co}, {4, 21, co}, {5, 23, co}, {6, 22, co}, {7, 26, co}, {8, 28, co}, {9, 25, co}}}},
    {Kind::moveToZoneOnDisplay, "moveToZoneOnDisplay", ZoneHandlers::moveToZoneOnDisplay,
        Payload::zoneOnDisplay, Group::throwToZoneOnDisplay, {"Move to Zone %1 on Display %2"}, 1, 0, {}},
    {Kind::stepZone, "stepZone", ZoneHandlers::stepZone, Payload::direction, Group::stepThroughZones,
        {"Step to Zone Left", "Step to Zone Right", "Step to Zone Above", "Step to Zone Below"}, everyDirection, 0,
        {{{L, 123, co}, {R, 124, co}, {U, 126, co}, {D, 125, co}}}},
    {Kind::expandZone, "expandZone", ZoneHandlers::expandZone, Payload::direction, Group::expandWindow,
        {"Expand Window Left", "Expand Window Right", "Expand Window Up", "Expand Window Down"}, everyDirection, 0,
        {{{L, 123, coShift}, {R, 124, coShift}, {U, 126, coShift}, {D, 125, coShift}}}},
    {Kind::shrinkZone, "shrinkZone", ZoneHandlers::shrinkZone, Payload::direction, Group::shrinkWindow,
        {"Shrink Window Left", "Shrink Window Right", "Shrink Window Up", "Shrink Window Down"}, everyDirection, 0, {}},
    {Kind::fillDisplay, "fillDisplay", DisplayHandlers::fillDisplay,
        Payload::none, Group::window, {"Fill Display"}, 1, 0, {{{0, 3, co}}}},
    {Kind::centerOnDisplay, "centerOnDisplay", DisplayHandlers::centerOnDisplay,
        Payload::none, Group::window, {"Center on Display"}, 1, 0, {{{0, 8, co}}}},
    {Kind::moveToDisplay, "moveToDisplay", DisplayHandlers::moveToDisplay, Payload::direction, Group::displays,
        {"Move to Previous Display", "Move to Next Display", "Move to Display", "Move to Display"}, leftRight, 0,
        {{{L, 123, coCommand}, {R, 124, coCommand}}}},
    {Kind::cycleLayout, "cycleLayout", LayoutHandlers::cycleLayout,
        Payload::none, Group::layouts, {"Cycle Layout for Focused Display"}, 1, inFullScreen, {{{0, 37, co}}}},
    {Kind::cycleWindowsInZone, "cycleWindowsInZone", LayoutHandlers::cycleWindowsInZone,
        Payload::direction, Group::window,
        {"Cycle to Previous Window in Zone", "Cycle to Next Window in Zone", "Cycle Windows in Zone", "Cycle Windows in Zone"},
        leftRight, inFullScreen, {{{R, 50, co}, {L, 50, coShift}}}},
    {Kind::sizeCycle, "sizeCycle", DisplayHandlers::sizeCycle, Payload::direction, Group::halvesAndFractions,
        {"Left Half (Cycle ½ ⅓ ⅔)", "Right Half (Cycle ½ ⅓ ⅔)", "Top Half (Cycle ½ ⅓ ⅔)", "Bottom Half (Cycle ½ ⅓ ⅔)"},
        everyDirection, 0, {}},
    {Kind::tileWindowsIntoLayout, "tileWindowsIntoLayout", LayoutHandlers::tileWindowsIntoLayout,
        Payload::none, Group::layouts, {"Tile Windows into Layout"}, 1, inFullScreen, {}},
    {Kind::switchToLayout, "switchToLayout", LayoutHandlers::switchToLayout,
        Payload::uuid, Group::switchToLayout, {"Switch to Layout"}, 0, inFullScreen, {}},
    {Kind::maximizeHeight, "maximizeHeight", DisplayHandlers::maximizeHeight,
        Payload::none, Group::window, {"Maximize Height"}, 1, 0, {{{0, 4, co}}}},
    {Kind::maximizeWidth, "maximizeWidth", DisplayHandlers::maximizeWidth,
        Payload::none, Group::window, {"Maximize Width"}, 1, 0, {{{0, 13, co}}}},
    {Kind::almostMaximize, "almostMaximize", DisplayHandlers::almostMaximize,
        Payload::none, Group::window, {"Almost Maximize"}, 1, 0, {{{0, 46, co}}}},
    {Kind::restoreLastPosition, "restoreLastPosition", DisplayHandlers::restoreLastPosition,
        Payload::none, Group::window, {"Restore Last Position"}, 1, leavesRestorePoint, {{{0, 51, co}}}},
    {Kind::firstThird, "firstThird", DisplayHandlers::firstThird,
        Payload::none, Group::halvesAndFractions, {"First Third"}, 1, 0, {}},
    {Kind::centerThird, "centerThird", DisplayHandlers::centerThird,
        Payload::none, Group::halvesAndFractions, {"Center Third"}, 1, 0, {}},
    {Kind::lastThird, "lastThird", DisplayHandlers::lastThird,
        Payload::none, Group::halvesAndFractions, {"Last Third"}, 1, 0, {}},
    {Kind::makeLarger, "makeLarger", DisplayHandlers::makeLarger,
        Payload::none, Group::window, {"Make Larger"}, 1, 0, {{{0, 24, co}}}},
    {Kind::makeSmaller, "makeSmaller", DisplayHandlers::makeSmaller,
        Payload::none, Group::window, {"Make Smaller"}, 1, 0, {{{0, 27, co}}}},
    {Kind::showSnapPalette, "showSnapPalette", nullptr, Payload::none, Group::tools, {"Snap Focused Window"}, 1,
        byApplication | inFullScreen, {{{0, 5, co}}}},
    {Kind::toggleFocusMode, "toggleFocusMode", nullptr, Payload::none, Group::tools, {"Toggle Focus Mode"}, 1,
        byApplication | inFullScreen, {{{0, 47, co}}}},
    {Kind::runScene, "runScene", nullptr, Payload::uuid, Group::runScene, {"Run Scene"}, 0, byApplication | inFullScreen, {}},
};
// clang-format on

// Whether the rows are one per enumerator, in its order, `last` included: rows are looked up by
// their enumerator's value.
template<typename Row, std::size_t count, typename Enum>
constexpr bool oneRowEach(const Row (&rows)[count], Enum Row::*field, Enum last)
{
    // Catches a row that is missing in the middle, doubled or out of place, since all rows after a
    // gap stand one off.
    for (std::size_t i = 0; i < count; ++i) {
        if (rows[i].*field != Enum(i))
            return false;
    }
    // The loop alone would accept a table that stops early, as each row present would still be in
    // place; this ties the end of the table to the end of the enum.
    return rows[count - 1].*field == last;
}
// The check knows the end of the enum by this argument alone. A kind added after runScene has to
// be named here together with its row, or the missing row goes unnoticed.
static_assert(oneRowEach(kindTable, &KindRow::kind, Kind::runScene), "one row per HotkeyAction::Kind, in its order");

// No range check: the assertion above guarantees a row for each enumerator up to the last.
const KindRow &row(Kind kind)
{
    return kindTable[std::size_t(kind)];
}

// The heading for a group of actions, found by the group's value just as a KindRow is found by its
// kind.
struct GroupRow
{
    Group group;
    // The display of a throw-to-zone case goes in as %1.
    const char *title;
};

constexpr GroupRow groupTable[] = {
    {Group::moveToZone, "Move to Zone"},
    {Group::throwToZoneOnDisplay, "Move to Zone on Display %1"},
    {Group::stepThroughZones, "Step Through Zones"},
    {Group::expandWindow, "Expand Window"},
    {Group::shrinkWindow, "Shrink Window"},
    {Group::window, "Window"},
    {Group::displays, "Displays"},
    {Group::halvesAndFractions, "Halves & Fractions"},
    {Group::layouts, "Layouts"},
    {Group::switchToLayout, "Switch to Layout"},
    {Group::runScene, "Run Scene"},
    {Group::tools, "Tools"},
};

// Here too the last enumerator is named by hand and has to follow when a group is added at the
// end.
static_assert(oneRowEach(groupTable, &GroupRow::group, Group::tools), "one row per HotkeyAction::Group, in its order");

// Storage key to action, for the offered cases alone. The uuid kinds offer none and are therefore
// absent, and so are directions a row does not offer, such as moveToDisplay upwards.
const QHash<QString, HotkeyAction> &rawKeyTable()
{
    static const QHash<QString, HotkeyAction> table = [] {
        QHash<QString, HotkeyAction> built;
        for (const HotkeyAction &action : HotkeyAction::allCases())
            built.insert(action.rawKey(), action);
        return built;
    }();
    return table;
}

} // namespace

// The number is taken as it comes. Zones beyond 9 can be made here, but allCases() stops at 9, so
// from() does not resolve a key such as "moveToZone.12".
HotkeyAction HotkeyAction::moveToZone(qint64 zone)
{
    HotkeyAction action(Kind::moveToZone);
    action.m_zone = zone;
    return action;
}

// Zone first, display second, the same order as in the storage key.
HotkeyAction HotkeyAction::moveToZoneOnDisplay(qint64 zone, qint64 display)
{
    HotkeyAction action(Kind::moveToZoneOnDisplay);
    action.m_zone = zone;
    action.m_display = display;
    return action;
}

// Writes the factory of a directional kind. The one name is used for both the function and the
// enumerator, so the two have to be spelled alike.
#define PANELOOM_DIRECTIONAL_CASE(name) \
    HotkeyAction HotkeyAction::name(Direction direction) \
    { \
        HotkeyAction action(Kind::name); \
        action.m_direction = direction; \
        return action; \
    }
PANELOOM_DIRECTIONAL_CASE(stepZone)
PANELOOM_DIRECTIONAL_CASE(expandZone)
PANELOOM_DIRECTIONAL_CASE(shrinkZone)
PANELOOM_DIRECTIONAL_CASE(moveToDisplay)
PANELOOM_DIRECTIONAL_CASE(cycleWindowsInZone)
PANELOOM_DIRECTIONAL_CASE(sizeCycle)
#undef PANELOOM_DIRECTIONAL_CASE

HotkeyAction HotkeyAction::switchToLayout(const QUuid &layoutID)
{
    // The identifier is part of the comparison below, so each layout counts as an action of its
    // own and can have its own binding.
    HotkeyAction action(Kind::switchToLayout);
    action.m_uuid = layoutID;
    return action;
}

HotkeyAction HotkeyAction::runScene(const QUuid &sceneID)
{
    HotkeyAction action(Kind::runScene);
    action.m_uuid = sceneID;
    return action;
}

bool HotkeyAction::isApplicationAction() const
{
    return row(m_kind).traits & byApplication;
}

// Null for the kinds that isApplicationAction() reports, so a caller has to sort those out before
// calling the result.
HotkeyAction::Handler HotkeyAction::handler() const
{
    return row(m_kind).handler;
}

bool HotkeyAction::runsInFullScreen() const
{
    return row(m_kind).traits & inFullScreen;
}

// True for restoreLastPosition and for all kinds that run in full screen, such as cycleLayout. The
// handlers that compute a new frame in DisplayHandlers have neither trait, restoreLastPosition
// aside.
bool HotkeyAction::keepsRestorePoint() const
{
    return row(m_kind).traits & (inFullScreen | leavesRestorePoint);
}

// Joins the row's key and the payload with dots: zone 4 on display 2 gives
// "moveToZoneOnDisplay.4.2". from() finds keys by this exact text, so changing the form or a row's
// key makes keys written before unreadable.
QString HotkeyAction::rawKey() const
{
    const QString name = QLatin1String(row(m_kind).key);
    switch (row(m_kind).payload) {
    case Payload::none:
        return name;
    case Payload::zone:
        return name + u'.' + QString::number(m_zone);
    case Payload::zoneOnDisplay:
        return name + u'.' + QString::number(m_zone) + u'.' + QString::number(m_display);
    case Payload::direction:
        return name + u'.' + rawValue(m_direction);
    case Payload::uuid:
        return name + u'.' + JsonCodec::uuidString(m_uuid);
    }
    return name;
}

// Tries the fixed cases first, by exact match, then the kinds whose payload is an identifier. Text
// that fits neither gives no action, so "moveToZone.01" is not accepted for zone 1.
std::optional<HotkeyAction> HotkeyAction::from(const QString &rawKey)
{
    const auto &table = rawKeyTable();
    if (auto it = table.constFind(rawKey); it != table.constEnd())
        return it.value();
    // Layouts and scenes are the user's: any well-formed identifier names one.
    for (const KindRow &entry : kindTable) {
        if (entry.payload != Payload::uuid)
            continue;
        // The dot belongs to the prefix, so a bare "runScene" without an identifier does not
        // match.
        const QString prefix = QLatin1String(entry.key) + u'.';
        if (!rawKey.startsWith(prefix))
            continue;
        if (std::optional<QUuid> uuid = JsonCodec::parseUuid(rawKey.mid(prefix.size()))) {
            HotkeyAction action(entry.kind);
            action.m_uuid = *uuid;
            return action;
        }
        // No other row shares this prefix, so a malformed identifier ends the search.
        return std::nullopt;
    }
    return std::nullopt;
}

// The order is that of kindTable, then that of the payload values within a row.
QList<HotkeyAction> HotkeyAction::allCases()
{
    QList<HotkeyAction> cases;
    for (const KindRow &entry : kindTable) {
        // Rows with no bits set, switchToLayout and runScene, contribute nothing.
        if (!entry.offered)
            continue;
        switch (entry.payload) {
        case Payload::none:
            cases.append(HotkeyAction(entry.kind));
            break;
        case Payload::zone:
            for (qint64 zone = 1; zone <= 9; ++zone) {
                HotkeyAction action(entry.kind);
                action.m_zone = zone;
                cases.append(action);
            }
            break;
        case Payload::zoneOnDisplay:
            // The display is the outer loop, so the nine zones of display 1 come before those of
            // display 2, 27 cases in all; cases that share a groupTitle() stay together.
            for (qint64 display = 1; display <= 3; ++display) {
                for (qint64 zone = 1; zone <= 9; ++zone) {
                    HotkeyAction action(entry.kind);
                    action.m_zone = zone;
                    action.m_display = display;
                    cases.append(action);
                }
            }
            break;
        case Payload::direction:
            for (Direction direction : allDirections) {
                // Leaves out directions that make no sense for the kind: moveToDisplay and
                // cycleWindowsInZone get left and right.
                if (entry.offered & directionBit(direction)) {
                    HotkeyAction action(entry.kind);
                    action.m_direction = direction;
                    cases.append(action);
                }
            }
            break;
        case Payload::uuid:
            // Offered per layout and scene by whoever lists those.
            break;
        }
    }
    return cases;
}

// The English text from the table goes through L10n first and gets its numbers afterwards, so a
// translation has to keep the %1 and %2 markers.
QString HotkeyAction::title() const
{
    const KindRow &entry = row(m_kind);
    switch (entry.payload) {
    case Payload::zone:
        return L10n::text(entry.titles[0]).arg(m_zone);
    case Payload::zoneOnDisplay:
        // Each arg() replaces the lowest marker left, so the zone must come first: zone 4 and
        // display 2 give "Move to Zone 4 on Display 2".
        return L10n::text(entry.titles[0]).arg(m_zone).arg(m_display);
    case Payload::direction:
        // Works because the four titles stand in the order of Direction.
        return L10n::text(entry.titles[std::size_t(m_direction)]);
    case Payload::none:
    // An action with an identifier gets the general title, the same for each layout or scene; the
    // name is not known here.
    case Payload::uuid:
        break;
    }
    return L10n::text(entry.titles[0]);
}

HotkeyAction::Group HotkeyAction::group() const
{
    return row(m_kind).group;
}

QString HotkeyAction::groupTitle() const
{
    const QString title = L10n::text(groupTable[std::size_t(group())].title);
    // The throw-to-zone heading alone has a marker to fill, as in "Move to Zone on Display 2";
    // calling arg() on a title without one would make Qt print a warning.
    return row(m_kind).payload == Payload::zoneOnDisplay ? title.arg(m_display) : title;
}

// Expands the chords of all rows into one map from action to chord; the reference returned stays
// valid, as the map is static.
const std::map<HotkeyAction, Hotkey> &HotkeyAction::defaultBindings()
{
    static const std::map<HotkeyAction, Hotkey> bindings = [] {
        std::map<HotkeyAction, Hotkey> built;
        for (const KindRow &entry : kindTable) {
            for (const DefaultChord &chord : entry.defaults) {
                // Skips the slots a row leaves unfilled; without this they would become chords of
                // key 0 with no modifiers.
                if (chord.modifiers == 0)
                    continue;
                HotkeyAction action(entry.kind);
                // What `at` means depends on the payload: in moveToZone the entry {4, 21, co}
                // becomes zone 4 with Hotkey(21, 0x1800), in stepZone the number is cast back to a
                // Direction. For kinds without a payload it is ignored.
                if (entry.payload == Payload::zone)
                    action.m_zone = chord.at;
                else if (entry.payload == Payload::direction)
                    action.m_direction = Direction(chord.at);
                // emplace() keeps the first entry, so a second chord for the same action in a row
                // would be dropped.
                built.emplace(action, Hotkey(chord.keyCode, chord.modifiers));
            }
        }
        return built;
    }();
    return bindings;
}

// Orders by kind first, so the default bindings iterate in the order of kindTable, then by zone,
// display, direction and identifier. A new payload field has to be added here, or std::map would
// treat actions that differ in it alone as the same key.
bool operator<(const HotkeyAction &a, const HotkeyAction &b)
{
    return std::tie(a.m_kind, a.m_zone, a.m_display, a.m_direction, a.m_uuid)
        < std::tie(b.m_kind, b.m_zone, b.m_display, b.m_direction, b.m_uuid);
}

// Hashes the same five fields that operator< compares; the enums go in as plain integers. Fields a
// kind does not use take part too, so they have to hold the same values in equal actions.
size_t qHash(const HotkeyAction &action, size_t seed) noexcept
{
    return qHashMulti(
        seed, int(action.m_kind), action.m_zone, action.m_display, int(action.m_direction), action.m_uuid);
}
