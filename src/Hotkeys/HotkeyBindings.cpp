/*
 * Keeps the map from actions to chords in memory and mirrors it in the user defaults. Construction
 * takes the stored map entry by entry, or the default chords when nothing usable is found, and
 * then offers default chords to actions the stored list of known actions lacks. An edit changes
 * the map first, signals assignmentsChanged() next and saves last, so directly connected listeners
 * run before the save; setAssignments() leaves the saving to its caller. A flag raised while
 * loading makes the next save keep the original before overwriting it.
 */
#include "Hotkeys/HotkeyBindings.h"

#include "Logging/Log.h"
#include "Platform/GlobalHotkeyBackend.h"
#include "Settings/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Gives a JSON value as one line of text for the log. A JSON document here holds an object or an
// array, so a plain value is wrapped in an array and the brackets are cut off again: 5 becomes
// [5], then 5.
QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// A stored chord field: a whole number that fits in 32 unsigned bits.
std::optional<std::uint32_t> chordField(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is checked before the cast because converting a double outside the target's range
    // is undefined. 48 and 4294967295 pass; -1, 48.5 and 4294967296 give none.
    if (!std::isfinite(number) || number < 0 || number > double(std::numeric_limits<std::uint32_t>::max())
        || std::floor(number) != number)
        return std::nullopt;
    return std::uint32_t(number);
}

QStringList allCaseKeys()
{
    QStringList keys;
    for (const HotkeyAction &action : HotkeyAction::allCases())
        keys.append(action.rawKey());
    return keys;
}

} // namespace

// Consulted only when the stored list is absent or damaged. Taking these keys out of the full set
// makes them look new, so a user with older stored shortcuts still gets their default chords.
const QSet<QString> &HotkeyBindings::introducedAfterKnownActionsTracking()
{
    static const QSet<QString> keys = {QStringLiteral("makeLarger"), QStringLiteral("makeSmaller"),
        QStringLiteral("showSnapPalette"), QStringLiteral("toggleFocusMode")};
    return keys;
}

HotkeyBindings::HotkeyBindings(UserDefaults &defaults, GlobalHotkeyBackend *desktop, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_desktop(desktop)
{
    // A stored but empty map counts as loaded, so a user who cleared everything does not get the
    // defaults back.
    if (std::optional<Assignments> loaded = load(defaultsKey)) {
        m_assignments = std::move(*loaded);
        adoptDefaultsForNewActions();
    } else {
        // The default chords are not saved here; a later launch that still finds no stored
        // shortcuts takes them afresh.
        m_assignments = HotkeyAction::defaultBindings();
        writeKnownActions(allCaseKeys());
    }
}

// None means that the caller must use the defaults, while an empty map is a valid result. Reading
// changes nothing in the store; it only raises m_unusableStored when something had to be dropped.
std::optional<HotkeyBindings::Assignments> HotkeyBindings::load(const QString &key) const
{
    if (!m_defaults.contains(key))
        return std::nullopt;
    const std::optional<QJsonObject> stored = m_defaults.dictionaryValue(key);
    // What cannot be used is gone from the file once the shortcuts are next saved (persist()).
    const auto keep = [&] { m_unusableStored = true; };
    if (!stored) {
        Log::hotkeyActions().error(QStringLiteral("Stored shortcuts under %1 are not a dictionary; using the default "
                                                  "shortcuts. The stored value was: %2")
                                       .arg(key, compact(m_defaults.value(key))));
        keep();
        return std::nullopt;
    }
    // The user cleared every chord.
    if (stored->isEmpty())
        return Assignments{};

    // One damaged entry costs only that entry, never the user's other chords.
    Assignments loaded;
    for (auto it = stored->begin(); it != stored->end(); ++it) {
        const auto skip = [&](const QString &why) {
            Log::hotkeyActions().error(
                QStringLiteral("Skipped the stored shortcut %1 = %2: %3").arg(it.key(), compact(it.value()), why));
            keep();
        };
        const std::optional<HotkeyAction> action = HotkeyAction::from(it.key());
        if (!action) {
            skip(QStringLiteral("no such action"));
            continue;
        }
        if (!it.value().isObject()) {
            skip(QStringLiteral("not a dictionary"));
            continue;
        }
        const QJsonObject chord = it.value().toObject();
        bool allNumbers = true;
        // Every field is checked, not just the two that are needed, so an extra text field costs
        // the entry even when its key code and modifiers are good. An empty dictionary passes here
        // and fails at the next check.
        for (const QJsonValue &field : chord)
            allNumbers = allNumbers && field.isDouble();
        if (!allNumbers) {
            skip(QStringLiteral("holds a value that is not a number"));
            continue;
        }
        const std::optional<std::uint32_t> keyCode = chordField(chord.value(QStringLiteral("keyCode")));
        const std::optional<std::uint32_t> modifiers = chordField(chord.value(QStringLiteral("modifiers")));
        if (!keyCode || !modifiers) {
            skip(QStringLiteral("\"keyCode\" or \"modifiers\" is missing or not an unsigned 32-bit number"));
            continue;
        }
        // A grab without a modifier takes the bare key from every application on the desktop;
        // the recorder cannot make such a chord, so only a damaged or edited file holds one.
        constexpr std::uint32_t anyModifier
            = Hotkey::commandMask | Hotkey::shiftMask | Hotkey::optionMask | Hotkey::controlMask;
        // Only these four bits count: a number with other bits set but none of these is still
        // refused.
        if ((*modifiers & anyModifier) == 0) {
            skip(QStringLiteral("a chord without command, option, shift or control would take the bare key from every "
                                "application"));
            continue;
        }
        loaded[*action] = Hotkey(*keyCode, *modifiers);
    }
    // The stored dictionary was not empty, so an empty result means that every entry was skipped.
    // That is damage, not a cleared map, hence the defaults.
    if (loaded.empty()) {
        Log::hotkeyActions().error(
            QStringLiteral("None of the stored shortcuts under %1 was usable; using the default shortcuts.").arg(key));
        return std::nullopt;
    }
    return loaded;
}

// Separates an action that is new from one whose chord the user removed. Both lack a chord, but
// the removed one is in the known list and is left alone.
void HotkeyBindings::adoptDefaultsForNewActions()
{
    const QStringList allKeys = allCaseKeys();
    QSet<QString> known;
    bool haveKnown = false;
    if (std::optional<QJsonArray> stored = m_defaults.arrayValue(knownActionsKey)) {
        haveKnown = true;
        for (const QJsonValue &value : *stored) {
            if (!value.isString()) {
                haveKnown = false;
                break;
            }
            known.insert(value.toString());
        }
    }
    // One entry that is not a string discredits the whole list. Whatever was collected before it
    // is replaced, not merged.
    if (!haveKnown) {
        known = QSet<QString>(allKeys.begin(), allKeys.end());
        known.subtract(introducedAfterKnownActionsTracking());
    }

    bool added = false;
    const auto &defaults = HotkeyAction::defaultBindings();
    for (const HotkeyAction &action : HotkeyAction::allCases()) {
        if (known.contains(action.rawKey()) || m_assignments.count(action))
            continue;
        const auto chord = defaults.find(action);
        // The user's chord wins: if a new action's default is already bound, the action stays
        // without one. The member is called through this because the loop variable hides its name.
        if (chord == defaults.end() || this->action(chord->second))
            continue;
        m_assignments[action] = chord->second;
        added = true;
    }
    // Written even when nothing was added, so an action passed over because its chord was taken is
    // not tried again at the next launch.
    writeKnownActions(allKeys);
    if (added) {
        Q_EMIT assignmentsChanged();
        persist();
    }
}

void HotkeyBindings::writeKnownActions(const QStringList &keys)
{
    m_defaults.set(knownActionsKey, QJsonArray::fromStringList(keys));
}

void HotkeyBindings::setAssignments(const Assignments &assignments)
{
    if (assignments == m_assignments)
        return;
    m_assignments = assignments;
    Q_EMIT assignmentsChanged();
}

void HotkeyBindings::persist()
{
    QJsonObject stored;
    // An empty map is saved as an empty dictionary, which load() reads as cleared by the user. The
    // 64-bit cast holds every unsigned 32-bit value, so large numbers do not turn negative.
    for (const auto &[action, chord] : m_assignments) {
        stored.insert(action.rawKey(),
            QJsonObject{{QStringLiteral("keyCode"), qint64(chord.keyCode)},
                {QStringLiteral("modifiers"), qint64(chord.carbonModifiers)}});
    }
    // Must come before the new value is set, which replaces the damaged one. The exchange lowers
    // the flag, so later saves do not ask for another copy.
    if (std::exchange(m_unusableStored, false))
        m_defaults.keepOriginal(
            QStringLiteral("the shortcuts under %1 that could not be used are dropped").arg(defaultsKey));
    m_defaults.set(defaultsKey, stored);
    Q_EMIT saved();
}

std::optional<Hotkey> HotkeyBindings::hotkey(const HotkeyAction &action) const
{
    const auto it = m_assignments.find(action);
    if (it == m_assignments.end())
        return std::nullopt;
    return it->second;
}

std::optional<HotkeyAction> HotkeyBindings::action(const Hotkey &hotkey) const
{
    for (const auto &[action, chord] : m_assignments) {
        if (chord == hotkey)
            return action;
    }
    return std::nullopt;
}

void HotkeyBindings::assign(const Hotkey &hotkey, const HotkeyAction &action)
{
    // Keeps a chord with one action. If firstThird holds X and lastThird holds Y, assigning X to
    // lastThird removes firstThird's entry, then overwrites Y, which becomes free.
    std::erase_if(m_assignments, [&](const auto &entry) { return entry.second == hotkey && !(entry.first == action); });
    m_assignments[action] = hotkey;
    Q_EMIT assignmentsChanged();
    persist();
}

void HotkeyBindings::clear(const HotkeyAction &action)
{
    if (m_assignments.erase(action) == 0)
        return;
    Q_EMIT assignmentsChanged();
    persist();
}

void HotkeyBindings::clearMatching(const std::function<bool(const HotkeyAction &)> &matches)
{
    // However many entries match, there is one signal and one save, and neither when none matched.
    if (std::erase_if(m_assignments, [&](const auto &entry) { return matches(entry.first); }) == 0)
        return;
    Q_EMIT assignmentsChanged();
    persist();
}

void HotkeyBindings::clearBindingsForLayoutID(const QUuid &layoutID)
{
    // The kind is compared as well as the identifier, because scene actions keep theirs in the
    // same field.
    clearMatching([&](const HotkeyAction &action) {
        return action.kind() == HotkeyAction::Kind::switchToLayout && action.uuid() == layoutID;
    });
}

void HotkeyBindings::clearBindingsForSceneID(const QUuid &sceneID)
{
    clearMatching([&](const HotkeyAction &action) {
        return action.kind() == HotkeyAction::Kind::runScene && action.uuid() == sceneID;
    });
}

std::optional<HotkeyConflict> HotkeyBindings::assignmentConflict(const Hotkey &hotkey, const HotkeyAction &action) const
{
    // An action's own present chord is no collision, but it still goes through the desktop checks
    // below.
    if (std::optional<HotkeyAction> existing = this->action(hotkey); existing && !(*existing == action))
        return HotkeyConflict::bindingCollision(*existing);
    if (std::optional<QString> name = SystemHotkeys::name(hotkey))
        return HotkeyConflict::systemReserved(*name);
    if (isHeldElsewhere(hotkey))
        return HotkeyConflict::heldElsewhere();
    return std::nullopt;
}

void HotkeyBindings::askAgainForHeldChords()
{
    if (!m_heldElsewhere.empty())
        Q_EMIT heldChordsAskedFor();
}

bool HotkeyBindings::isHeldElsewhere(const Hotkey &hotkey) const
{
    // While the chords are not registered, or without a desktop, the answer is false, which then
    // means not known rather than free.
    return m_registered && m_desktop && m_desktop->isHeldElsewhere(hotkey.keyCode, hotkey.carbonModifiers);
}

void HotkeyBindings::setHeldElsewhere(const std::set<HotkeyAction> &actions)
{
    // An unchanged set is not signalled, so repeated registration attempts with the same outcome
    // stay silent.
    if (actions == m_heldElsewhere)
        return;
    m_heldElsewhere = actions;
    Q_EMIT heldElsewhereChanged();
}
