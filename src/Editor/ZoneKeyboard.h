#pragma once

#include "Editor/ArrowDirection.h"

#include <Qt>

#include <chrono>
#include <cstdint>
#include <optional>

class CanvasOptions;
class DeferredSave;
class EditorHistory;
class EditorSelection;
class LayoutBindings;
class Scheduler;
class ZoneEdits;

// The canvas keys acting on the selected zone: arrows nudge it, Delete removes it. The nudges of
// one burst (each within nudgeBurstWindow of the last) are one undo step; each is written to the
// store at once and the run shares one deferred save.
//
// A burst is told by when the keys were pressed, not by when the presses are handled: a program
// held up for a moment (a busy machine, a slow save) takes a queue of a held key's presses in one
// go, and a pause in handling them is no pause of the user's.
class ZoneKeyboard
{
public:
    static constexpr std::chrono::milliseconds nudgeBurstWindow{500};

    ZoneKeyboard(Scheduler &scheduler, EditorHistory &history, EditorSelection &selection, const CanvasOptions &options,
        const LayoutBindings &bindings, ZoneEdits &zones, DeferredSave &save);

    // True when the key is handled. `pressedAt` is the key event's own time in milliseconds, as
    // the input system stamped it (a 32-bit clock that wraps, as the X server's does); without
    // it, or when the last nudge had none, the time of handling counts.
    bool handleArrowKey(ArrowDirection direction, Qt::KeyboardModifiers modifiers, qsizetype layoutIdx,
        std::optional<std::uint32_t> pressedAt = std::nullopt);
    bool handleDeleteKey(qsizetype layoutIdx);
    // The next nudge starts a new undo step.
    void endBurst()
    {
        m_lastNudge.reset();
        m_lastNudgePressedAt.reset();
    }

private:
    Scheduler &m_scheduler;
    EditorHistory &m_history;
    EditorSelection &m_selection;
    const CanvasOptions &m_options;
    const LayoutBindings &m_bindings;
    ZoneEdits &m_zones;
    DeferredSave &m_save;
    // Monotonic time of the last nudge; none before the first and after endBurst.
    std::optional<std::chrono::milliseconds> m_lastNudge;
    // The last nudge's key event time, when it had one.
    std::optional<std::uint32_t> m_lastNudgePressedAt;
};
