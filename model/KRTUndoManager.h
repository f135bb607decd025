#pragma once

/**
 * The history of the user's changes as undoable steps. The history itself is
 * not built yet; the processor already owns one manager, which the parameter
 * manager refers to. Message thread only.
 */
class KRTUndoManager
{
public:
    KRTUndoManager() = default;
    virtual ~KRTUndoManager() = default;

    KRTUndoManager (const KRTUndoManager&) = delete;
    KRTUndoManager& operator= (const KRTUndoManager&) = delete;
};
