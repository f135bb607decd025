/*
 * Keeps the user's changes as a list of steps, each a set of actions, with position counting the
 * steps now applied. addToUndoStack drops any steps past position, adds the action to the last
 * step unless startNewSet asks for a fresh one, and moves position to the end. undo and redo run
 * one step's actions backwards or forwards and set startNewSet, so the next action opens a new
 * step. Every change reports through undoRedoChanged whether undo and redo are possible.
 */
#include "KRTUndoManager.h"

#include <sys/time.h>

std::int64_t KRTUndoManager::wallClockMs()
{
    timeval now {};
    gettimeofday (&now, nullptr);
    return (std::int64_t) now.tv_sec * 1000 + (std::int64_t) now.tv_usec / 1000;
}

KRTUndoManager::KRTUndoManager()
{
    actionSets.reserve (1000);
}

KRTUndoManager::~KRTUndoManager()
{
    actionSets.clear();
    position = 0;
    startNewSet = true;
    announce();
}

bool KRTUndoManager::addToUndoStack (KRTUndoableAction* action, bool doNow)
{
    std::shared_ptr<KRTUndoableAction> owned (action);
    if (doNow)
        owned->Do();

    // Adding after an undo discards the undone steps: five steps at position 3 keep only the first
    // three.
    if (position < actionSets.size())
        actionSets.erase (actionSets.begin() + position, actionSets.end());

    if (actionSets.empty() || startNewSet)
    {
        auto set = std::make_shared<KRTActionSet>();
        set->timeStampMs = clockMs();
        actionSets.push_back (std::move (set));
    }
    startNewSet = false;

    actionSets.back()->actions.push_back (std::move (owned));
    position = (std::uint32_t) actionSets.size();
    announce();
    return true;
}

void KRTUndoManager::undo()
{
    if (actionSets.empty() || position == 0)
        return;

    // Hold the step: an action's slots may record into the history.
    const auto set = actionSets[position - 1];
    bool succeeded = true;
    for (auto action = set->actions.rbegin(); action != set->actions.rend(); ++action)
        if (! (*action)->Undo())
        {
            succeeded = false;
            break;
        }

    if (succeeded)
        --position;
    startNewSet = true;
    announce();
}

void KRTUndoManager::redo()
{
    if (actionSets.empty() || position == actionSets.size())
        return;

    const auto set = actionSets[position];
    bool succeeded = true;
    for (const auto& action : set->actions)
        if (! action->Do())
        {
            succeeded = false;
            break;
        }

    if (succeeded)
        ++position;
    startNewSet = true;
    announce();
}

void KRTUndoManager::announce()
{
    undoRedoChanged (position != 0, actionSets.size() > position);
}
