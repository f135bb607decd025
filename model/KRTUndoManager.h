#pragma once

#include "KRTSignals.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** A change the user made, which can be reverted and made again. */
class KRTUndoableAction
{
public:
    virtual ~KRTUndoableAction() = default;

    /** Makes the change again; true on success. Message thread. */
    virtual bool Do() = 0;
    /** Reverts the change; true on success. Message thread. */
    virtual bool Undo() = 0;
};

/** One undo step: the actions that one undo reverts together. */
struct KRTActionSet
{
    /** In the order they were added; undo walks them backwards. */
    std::vector<std::shared_ptr<KRTUndoableAction>> actions;
    /** Wall-clock milliseconds at which the step was created; actions added
        later do not move it. */
    std::int64_t timeStampMs = 0;
};

/**
 * The history of the user's changes as a list of steps, walked backwards by
 * undo and forwards by redo.
 *
 * The manager knows nothing of parameters: the parameter manager records the
 * actions and decides, through `startNewSet`, where a step begins. Steps below
 * `position` are applied; the ones from `position` on form the redo tail,
 * which the next recorded action discards. The history has no length limit.
 * Message thread only; no locks. Slots of `undoRedoChanged` run synchronously.
 */
class KRTUndoManager
{
public:
    /** Wall-clock time in milliseconds: seconds * 1000 + microseconds / 1000. */
    static std::int64_t wallClockMs();

    /** An empty history; room for 1000 steps is reserved. */
    KRTUndoManager();
    /** Drops the history, announces (false, false) to any slot still connected. */
    virtual ~KRTUndoManager();

    KRTUndoManager (const KRTUndoManager&) = delete;
    KRTUndoManager& operator= (const KRTUndoManager&) = delete;

    /**
     * Records `action`, whose ownership passes here, after the change was made
     * (`doNow` false) or making it now (`doNow` true). Discards the redo tail,
     * opens a new step when `startNewSet` is set or there is none, and
     * announces (true, false). Always returns true. Allocates.
     */
    bool addToUndoStack (KRTUndoableAction* action, bool doNow);

    /** Reverts the last applied step, its actions last to first; stops at the
        first action that fails and then leaves `position` alone. Nothing
        happens, and nothing is announced, when there is no step to undo. */
    void undo();

    /** Makes the first undone step again, its actions first to last; stops at
        the first action that fails. Nothing happens, and nothing is announced,
        when there is no step to redo. */
    void redo();

    /** (undo possible, redo possible) after every change of the history. */
    KRTSignals::Signal<void (bool, bool)> undoRedoChanged;
    /** The steps, oldest first. */
    std::vector<std::shared_ptr<KRTActionSet>> actionSets;
    /** Number of applied steps; never above actionSets.size(). */
    std::uint32_t position = 0;
    /** When true, the next recorded action opens a new step. */
    bool startNewSet = true;
    /** Where time stamps come from; tests replace it with a clock of their own. */
    std::function<std::int64_t()> clockMs = &wallClockMs;

private:
    void announce();
};
