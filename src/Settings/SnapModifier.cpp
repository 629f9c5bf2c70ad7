/*
 * Turns a modifier choice into a fixed text, a localized label and a bit mask, and tests an
 * event's flags against that mask.
 */
#include "Settings/SnapModifier.h"

#include "Localization/L10n.h"

QString rawValue(SnapModifier modifier)
{
    switch (modifier) {
    case SnapModifier::shift:
        return QStringLiteral("shift");
    case SnapModifier::control:
        return QStringLiteral("control");
    case SnapModifier::option:
        return QStringLiteral("option");
    case SnapModifier::command:
        return QStringLiteral("command");
    case SnapModifier::function:
        return QStringLiteral("function");
    case SnapModifier::none:
        return QStringLiteral("none");
    }
    // A value that matches no case reads as `none`.
    return QStringLiteral("none");
}

std::optional<SnapModifier> snapModifierFromRawValue(const QString &raw)
{
    // Searching through rawValue keeps the spellings in one place. The match is exact: "Shift"
    // with a capital gives nullopt.
    for (SnapModifier modifier : allSnapModifiers) {
        if (rawValue(modifier) == raw)
            return modifier;
    }
    return std::nullopt;
}

QString title(SnapModifier modifier)
{
    // Labels differ from the raw texts, as option reads Alt and command reads Super, so they
    // cannot be parsed back.
    switch (modifier) {
    case SnapModifier::shift:
        return L10n::text("Shift");
    case SnapModifier::control:
        return L10n::text("Control");
    case SnapModifier::option:
        return L10n::text("Alt");
    case SnapModifier::command:
        return L10n::text("Super");
    case SnapModifier::function:
        return L10n::text("Fn");
    case SnapModifier::none:
        return L10n::text("None");
    }
    return L10n::text("None");
}

std::uint64_t flags(SnapModifier modifier)
{
    // Each mask is one bit and no two choices share it.
    switch (modifier) {
    case SnapModifier::shift:
        return 0x20000;
    case SnapModifier::control:
        return 0x40000;
    case SnapModifier::option:
        return 0x80000;
    case SnapModifier::command:
        return 0x100000;
    case SnapModifier::function:
        return 0x800000;
    case SnapModifier::none:
        return 0;
    }
    return 0;
}

bool isHeld(SnapModifier modifier, std::uint64_t eventFlags)
{
    const std::uint64_t mask = flags(modifier);
    // Without the zero test `none` would count as held, since x & 0 == 0 for any x. Other bits are
    // ignored: 0x60000 holds both shift and control.
    return mask != 0 && (eventFlags & mask) == mask;
}
