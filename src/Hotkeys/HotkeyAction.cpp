#include "Hotkeys/HotkeyAction.h"

#include "Localization/L10n.h"

#include <QHash>

#include <tuple>

QString rawValue(Direction direction)
{
    switch (direction) {
    case Direction::left:
        return QStringLiteral("left");
    case Direction::right:
        return QStringLiteral("right");
    case Direction::up:
        return QStringLiteral("up");
    case Direction::down:
        return QStringLiteral("down");
    }
    return {};
}

std::optional<Direction> directionFromRawValue(const QString &text)
{
    for (Direction direction : allDirections) {
        if (rawValue(direction) == text)
            return direction;
    }
    return std::nullopt;
}

namespace {

using Kind = HotkeyAction::Kind;

// The name of a case without payload, which is also its storage key.
QString caseName(Kind kind)
{
    switch (kind) {
    case Kind::fillDisplay:
        return QStringLiteral("fillDisplay");
    case Kind::centerOnDisplay:
        return QStringLiteral("centerOnDisplay");
    case Kind::cycleLayout:
        return QStringLiteral("cycleLayout");
    case Kind::tileWindowsIntoLayout:
        return QStringLiteral("tileWindowsIntoLayout");
    case Kind::maximizeHeight:
        return QStringLiteral("maximizeHeight");
    case Kind::maximizeWidth:
        return QStringLiteral("maximizeWidth");
    case Kind::almostMaximize:
        return QStringLiteral("almostMaximize");
    case Kind::restoreLastPosition:
        return QStringLiteral("restoreLastPosition");
    case Kind::firstThird:
        return QStringLiteral("firstThird");
    case Kind::centerThird:
        return QStringLiteral("centerThird");
    case Kind::lastThird:
        return QStringLiteral("lastThird");
    case Kind::makeLarger:
        return QStringLiteral("makeLarger");
    case Kind::makeSmaller:
        return QStringLiteral("makeSmaller");
    case Kind::showSnapPalette:
        return QStringLiteral("showSnapPalette");
    case Kind::toggleFocusMode:
        return QStringLiteral("toggleFocusMode");
    case Kind::moveToZone:
        return QStringLiteral("moveToZone");
    case Kind::moveToZoneOnDisplay:
        return QStringLiteral("moveToZoneOnDisplay");
    case Kind::stepZone:
        return QStringLiteral("stepZone");
    case Kind::expandZone:
        return QStringLiteral("expandZone");
    case Kind::shrinkZone:
        return QStringLiteral("shrinkZone");
    case Kind::moveToDisplay:
        return QStringLiteral("moveToDisplay");
    case Kind::cycleWindowsInZone:
        return QStringLiteral("cycleWindowsInZone");
    case Kind::sizeCycle:
        return QStringLiteral("sizeCycle");
    case Kind::switchToLayout:
        return QStringLiteral("switchToLayout");
    case Kind::runScene:
        return QStringLiteral("runScene");
    }
    return {};
}

QString upperUuid(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// The standard hyphenated 36-character form only, hexadecimal digits of either case.
std::optional<QUuid> parseUuid(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return std::nullopt;
        }
    }
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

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

QString directionalTitle(Direction direction, const char *left, const char *right, const char *up, const char *down)
{
    switch (direction) {
    case Direction::left:
        return L10n::text(left);
    case Direction::right:
        return L10n::text(right);
    case Direction::up:
        return L10n::text(up);
    case Direction::down:
        return L10n::text(down);
    }
    return {};
}

} // namespace

HotkeyAction HotkeyAction::moveToZone(qint64 zone)
{
    HotkeyAction action(Kind::moveToZone);
    action.m_zone = zone;
    return action;
}

HotkeyAction HotkeyAction::moveToZoneOnDisplay(qint64 zone, qint64 display)
{
    HotkeyAction action(Kind::moveToZoneOnDisplay);
    action.m_zone = zone;
    action.m_display = display;
    return action;
}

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
    return m_kind == Kind::runScene || m_kind == Kind::showSnapPalette || m_kind == Kind::toggleFocusMode;
}

QString HotkeyAction::rawKey() const
{
    const QString name = caseName(m_kind);
    switch (m_kind) {
    case Kind::moveToZone:
        return name + u'.' + QString::number(m_zone);
    case Kind::moveToZoneOnDisplay:
        return name + u'.' + QString::number(m_zone) + u'.' + QString::number(m_display);
    case Kind::stepZone:
    case Kind::expandZone:
    case Kind::shrinkZone:
    case Kind::moveToDisplay:
    case Kind::cycleWindowsInZone:
    case Kind::sizeCycle:
        return name + u'.' + rawValue(m_direction);
    case Kind::switchToLayout:
    case Kind::runScene:
        return name + u'.' + upperUuid(m_uuid);
    default:
        return name;
    }
}

std::optional<HotkeyAction> HotkeyAction::from(const QString &rawKey)
{
    const auto &table = rawKeyTable();
    if (auto it = table.constFind(rawKey); it != table.constEnd())
        return it.value();
    static const QString layoutPrefix = QStringLiteral("switchToLayout.");
    static const QString scenePrefix = QStringLiteral("runScene.");
    if (rawKey.startsWith(layoutPrefix)) {
        if (std::optional<QUuid> uuid = parseUuid(QStringView(rawKey).mid(layoutPrefix.size())))
            return switchToLayout(*uuid);
        return std::nullopt;
    }
    if (rawKey.startsWith(scenePrefix)) {
        if (std::optional<QUuid> uuid = parseUuid(QStringView(rawKey).mid(scenePrefix.size())))
            return runScene(*uuid);
    }
    return std::nullopt;
}

QList<HotkeyAction> HotkeyAction::allCases()
{
    QList<HotkeyAction> cases;
    cases.reserve(71);
    for (qint64 zone = 1; zone <= 9; ++zone)
        cases.append(moveToZone(zone));
    for (qint64 display = 1; display <= 3; ++display) {
        for (qint64 zone = 1; zone <= 9; ++zone)
            cases.append(moveToZoneOnDisplay(zone, display));
    }
    for (Direction direction : allDirections)
        cases.append(stepZone(direction));
    for (Direction direction : allDirections)
        cases.append(expandZone(direction));
    for (Direction direction : allDirections)
        cases.append(shrinkZone(direction));
    cases.append(fillDisplay());
    cases.append(centerOnDisplay());
    cases.append(moveToDisplay(Direction::left));
    cases.append(moveToDisplay(Direction::right));
    cases.append(cycleLayout());
    cases.append(cycleWindowsInZone(Direction::left));
    cases.append(cycleWindowsInZone(Direction::right));
    for (Direction direction : allDirections)
        cases.append(sizeCycle(direction));
    for (Kind kind : {Kind::tileWindowsIntoLayout, Kind::maximizeHeight, Kind::maximizeWidth, Kind::almostMaximize,
             Kind::restoreLastPosition, Kind::firstThird, Kind::centerThird, Kind::lastThird, Kind::makeLarger,
             Kind::makeSmaller, Kind::showSnapPalette, Kind::toggleFocusMode})
        cases.append(HotkeyAction(kind));
    return cases;
}

QString HotkeyAction::title() const
{
    switch (m_kind) {
    case Kind::moveToZone:
        return L10n::text("Move to Zone %1").arg(m_zone);
    case Kind::moveToZoneOnDisplay:
        return L10n::text("Move to Zone %1 on Display %2").arg(m_zone).arg(m_display);
    case Kind::stepZone:
        return directionalTitle(
            m_direction, "Step to Zone Left", "Step to Zone Right", "Step to Zone Above", "Step to Zone Below");
    case Kind::expandZone:
        return directionalTitle(
            m_direction, "Expand Window Left", "Expand Window Right", "Expand Window Up", "Expand Window Down");
    case Kind::shrinkZone:
        return directionalTitle(
            m_direction, "Shrink Window Left", "Shrink Window Right", "Shrink Window Up", "Shrink Window Down");
    case Kind::fillDisplay:
        return L10n::text("Fill Display");
    case Kind::centerOnDisplay:
        return L10n::text("Center on Display");
    case Kind::moveToDisplay:
        return directionalTitle(
            m_direction, "Move to Previous Display", "Move to Next Display", "Move to Display", "Move to Display");
    case Kind::cycleLayout:
        return L10n::text("Cycle Layout for Focused Display");
    case Kind::cycleWindowsInZone:
        return directionalTitle(m_direction, "Cycle to Previous Window in Zone", "Cycle to Next Window in Zone",
            "Cycle Windows in Zone", "Cycle Windows in Zone");
    case Kind::sizeCycle:
        return directionalTitle(m_direction, "Left Half (Cycle ½ ⅓ ⅔)", "Right Half (Cycle ½ ⅓ ⅔)",
            "Top Half (Cycle ½ ⅓ ⅔)", "Bottom Half (Cycle ½ ⅓ ⅔)");
    case Kind::tileWindowsIntoLayout:
        return L10n::text("Tile Windows into Layout");
    case Kind::switchToLayout:
        return L10n::text("Switch to Layout");
    case Kind::maximizeHeight:
        return L10n::text("Maximize Height");
    case Kind::maximizeWidth:
        return L10n::text("Maximize Width");
    case Kind::almostMaximize:
        return L10n::text("Almost Maximize");
    case Kind::restoreLastPosition:
        return L10n::text("Restore Last Position");
    case Kind::firstThird:
        return L10n::text("First Third");
    case Kind::centerThird:
        return L10n::text("Center Third");
    case Kind::lastThird:
        return L10n::text("Last Third");
    case Kind::makeLarger:
        return L10n::text("Make Larger");
    case Kind::makeSmaller:
        return L10n::text("Make Smaller");
    case Kind::showSnapPalette:
        return L10n::text("Snap Grid at Pointer");
    case Kind::toggleFocusMode:
        return L10n::text("Toggle Focus Mode");
    case Kind::runScene:
        return L10n::text("Run Scene");
    }
    return {};
}

QString HotkeyAction::groupTitle() const
{
    switch (m_kind) {
    case Kind::moveToZone:
        return L10n::text("Move to Zone");
    case Kind::moveToZoneOnDisplay:
        return L10n::text("Throw to Zone on Display %1").arg(m_display);
    case Kind::stepZone:
        return L10n::text("Step Through Zones");
    case Kind::expandZone:
        return L10n::text("Expand Window");
    case Kind::shrinkZone:
        return L10n::text("Shrink Window");
    case Kind::moveToDisplay:
        return L10n::text("Displays");
    case Kind::sizeCycle:
    case Kind::firstThird:
    case Kind::centerThird:
    case Kind::lastThird:
        return L10n::text("Halves & Fractions");
    case Kind::cycleLayout:
    case Kind::tileWindowsIntoLayout:
        return L10n::text("Layouts");
    case Kind::switchToLayout:
        return L10n::text("Switch to Layout");
    case Kind::runScene:
        return L10n::text("Run Scene");
    case Kind::showSnapPalette:
    case Kind::toggleFocusMode:
        return L10n::text("Tools");
    case Kind::fillDisplay:
    case Kind::centerOnDisplay:
    case Kind::cycleWindowsInZone:
    case Kind::maximizeHeight:
    case Kind::maximizeWidth:
    case Kind::almostMaximize:
    case Kind::restoreLastPosition:
    case Kind::makeLarger:
    case Kind::makeSmaller:
        return L10n::text("Window");
    }
    return {};
}

const std::map<HotkeyAction, Hotkey> &HotkeyAction::defaultBindings()
{
    static const std::map<HotkeyAction, Hotkey> bindings = [] {
        constexpr std::uint32_t controlOption = Hotkey::controlMask | Hotkey::optionMask;
        constexpr std::uint32_t controlOptionShift = controlOption | Hotkey::shiftMask;
        constexpr std::uint32_t controlOptionCommand = controlOption | Hotkey::commandMask;
        std::map<HotkeyAction, Hotkey> built;
        const std::uint32_t digitKeys[] = {18, 19, 20, 21, 23, 22, 26, 28, 25};
        for (qint64 zone = 1; zone <= 9; ++zone)
            built.emplace(moveToZone(zone), Hotkey(digitKeys[zone - 1], controlOption));
        const std::pair<Direction, std::uint32_t> arrows[]
            = {{Direction::left, 123}, {Direction::right, 124}, {Direction::up, 126}, {Direction::down, 125}};
        for (const auto &[direction, key] : arrows) {
            built.emplace(stepZone(direction), Hotkey(key, controlOption));
            built.emplace(expandZone(direction), Hotkey(key, controlOptionShift));
        }
        built.emplace(fillDisplay(), Hotkey(3, controlOption));
        built.emplace(centerOnDisplay(), Hotkey(8, controlOption));
        built.emplace(moveToDisplay(Direction::left), Hotkey(123, controlOptionCommand));
        built.emplace(moveToDisplay(Direction::right), Hotkey(124, controlOptionCommand));
        built.emplace(cycleLayout(), Hotkey(37, controlOption));
        built.emplace(cycleWindowsInZone(Direction::right), Hotkey(50, controlOption));
        built.emplace(cycleWindowsInZone(Direction::left), Hotkey(50, controlOptionShift));
        built.emplace(maximizeHeight(), Hotkey(4, controlOption));
        built.emplace(maximizeWidth(), Hotkey(13, controlOption));
        built.emplace(almostMaximize(), Hotkey(46, controlOption));
        built.emplace(restoreLastPosition(), Hotkey(51, controlOption));
        built.emplace(makeLarger(), Hotkey(24, controlOption));
        built.emplace(makeSmaller(), Hotkey(27, controlOption));
        built.emplace(showSnapPalette(), Hotkey(5, controlOption));
        built.emplace(toggleFocusMode(), Hotkey(47, controlOption));
        return built;
    }();
    return bindings;
}

bool operator<(const HotkeyAction &a, const HotkeyAction &b)
{
    return std::tie(a.m_kind, a.m_zone, a.m_display, a.m_direction, a.m_uuid)
        < std::tie(b.m_kind, b.m_zone, b.m_display, b.m_direction, b.m_uuid);
}

size_t qHash(const HotkeyAction &action, size_t seed) noexcept
{
    return qHashMulti(
        seed, int(action.m_kind), action.m_zone, action.m_display, int(action.m_direction), action.m_uuid);
}
