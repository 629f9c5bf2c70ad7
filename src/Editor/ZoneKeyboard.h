#pragma once

#include "Editor/ArrowDirection.h"

#include <Qt>

#include <chrono>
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
class ZoneKeyboard
{
public:
    static constexpr std::chrono::milliseconds nudgeBurstWindow{500};

    ZoneKeyboard(Scheduler &scheduler, EditorHistory &history, EditorSelection &selection, const CanvasOptions &options,
        const LayoutBindings &bindings, ZoneEdits &zones, DeferredSave &save);

    // True when the key is handled.
    bool handleArrowKey(ArrowDirection direction, Qt::KeyboardModifiers modifiers, qsizetype layoutIdx);
    bool handleDeleteKey(qsizetype layoutIdx);
    // The next nudge starts a new undo step.
    void endBurst() { m_lastNudge.reset(); }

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
};
