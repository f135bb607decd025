// The undo history: steps, the redo tail, the order in which a step's actions
// are undone and redone, and what undoRedoChanged announces.
#include "KRTUndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Pair = std::pair<bool, bool>;

/** Writes "do <name>" or "undo <name>" into a shared log. */
class LoggedAction : public KRTUndoableAction
{
public:
    // With undoSucceeds false, Undo logs its line and then reports failure.
    LoggedAction (std::vector<std::string>& l, std::string n, bool undoSucceeds = true)
        : log (l), name (std::move (n)), undoResult (undoSucceeds)
    {
    }

    bool Do() override
    {
        log.push_back ("do " + name);
        return true;
    }

    bool Undo() override
    {
        log.push_back ("undo " + name);
        return undoResult;
    }

private:
    std::vector<std::string>& log;
    std::string name;
    bool undoResult;
};

// Derives from KRTSignals::Trackable so it can be the target of an undoRedoChanged connection. It
// stores each announced pair in order.
struct PairRecorder : KRTSignals::Trackable
{
    void record (bool canUndo, bool canRedo) { pairs.push_back ({ canUndo, canRedo }); }
    std::vector<Pair> pairs;
};

struct UndoManagerTest : ::testing::Test
{
    UndoManagerTest()
    {
        // Passes the two flags of every undoRedoChanged emission to record as canUndo and canRedo.
        manager.undoRedoChanged.connectWithArgs (&PairRecorder::record, &recorder, std::placeholders::_1,
                                                 std::placeholders::_2);
    }

    void add (const std::string& name, bool newStep = true)
    {
        // Uses OR rather than assignment, so a new step already requested by the manager after an
        // undo or redo survives newStep = false.
        manager.startNewSet = manager.startNewSet || newStep;
        // The false argument adds the action without running it, so the log shows only undos and
        // redos. With true, as in AnnouncesAnEmptyHistoryWhenDestroyed, "do a" is logged at once.
        manager.addToUndoStack (new LoggedAction (log, name), false);
    }

    std::vector<std::string> log;
    PairRecorder recorder;
    KRTUndoManager manager;
};
} // namespace

TEST_F (UndoManagerTest, AnnouncesWhetherUndoAndRedoArePossible)
{
    // On an empty history, undo and redo do nothing and announce nothing.
    manager.undo();
    manager.redo();
    EXPECT_TRUE (recorder.pairs.empty());

    add ("a");
    manager.undo();
    manager.redo();
    manager.undo();
    manager.undo();  // nothing left: silent
    // Trace: adding "a" gives (true,false), undo gives (false,true), redo gives (true,false) and
    // undo gives (false,true). The fourth undo adds nothing.
    EXPECT_EQ (recorder.pairs, (std::vector<Pair> { { true, false }, { false, true }, { true, false }, { false, true } }));
    EXPECT_EQ (log, (std::vector<std::string> { "undo a", "do a", "undo a" }));
}

TEST_F (UndoManagerTest, NewActionCutsTheRedoTail)
{
    add ("first");
    add ("second");
    manager.undo();
    // Adding after an undo discards "second", leaving two steps and nothing to redo.
    add ("third");

    EXPECT_EQ (recorder.pairs.back(), Pair (true, false));
    ASSERT_EQ (manager.actionSets.size(), 2u);
    // position counts the steps currently done, here both.
    EXPECT_EQ (manager.position, 2u);

    log.clear();
    manager.undo();
    manager.undo();
    manager.redo();
    manager.redo();
    EXPECT_EQ (log, (std::vector<std::string> { "undo third", "undo first", "do first", "do third" }));
    manager.redo();  // "second" is gone
    EXPECT_EQ (log.size(), 4u);
}

TEST_F (UndoManagerTest, ActionsOfOneStepAreUndoneLastFirst)
{
    add ("a");
    add ("b", false);
    add ("c", false);
    ASSERT_EQ (manager.actionSets.size(), 1u);

    manager.undo();
    manager.redo();
    EXPECT_EQ (log, (std::vector<std::string> { "undo c", "undo b", "undo a", "do a", "do b", "do c" }));

    // After an undo or a redo the next action opens a step of its own.
    add ("d", false);
    // The earlier undo and redo requested a new step, so "d" opens its own step even with newStep
    // false.
    EXPECT_EQ (manager.actionSets.size(), 2u);
}

TEST_F (UndoManagerTest, FailingUndoStopsAndKeepsThePosition)
{
    add ("a");
    // Cleared so that the failing action joins the step of "a".
    manager.startNewSet = false;
    manager.addToUndoStack (new LoggedAction (log, "b", false), false);
    add ("c", false);
    recorder.pairs.clear();

    manager.undo();
    EXPECT_EQ (log, (std::vector<std::string> { "undo c", "undo b" }));
    // The step still counts as done, although "c" was undone.
    EXPECT_EQ (manager.position, 1u);
    EXPECT_EQ (recorder.pairs, (std::vector<Pair> { { true, false } }));
    // startNewSet is set, so the next action opens a new step.
    EXPECT_TRUE (manager.startNewSet);
}

TEST_F (UndoManagerTest, StepsAreStampedWhenCreated)
{
    std::int64_t now = 1000;
    // A fake clock is used for stamping instead of the real one.
    manager.clockMs = [&] { return now; };
    add ("a");
    now = 1400;
    add ("b", false);
    now = 2000;
    add ("c");
    ASSERT_EQ (manager.actionSets.size(), 2u);
    EXPECT_EQ (manager.actionSets[0]->timeStampMs, 1000);
    // "b" joined the first step at 1400 and left its stamp at 1000.
    EXPECT_EQ (manager.actionSets[1]->timeStampMs, 2000);

    const auto wall = KRTUndoManager::wallClockMs();
    EXPECT_GT (wall, 1600000000000);  // after September 2020, in milliseconds
}

TEST_F (UndoManagerTest, KeepsMoreThanAThousandSteps)
{
    // Each add opens its own step, because newStep defaults to true.
    for (int i = 0; i < 1200; ++i)
        add (std::to_string (i));
    EXPECT_EQ (manager.actionSets.size(), 1200u);
    for (int i = 0; i < 1200; ++i)
        manager.undo();
    // The 1200 undos reach the first step, so no step was dropped.
    EXPECT_EQ (log.back(), "undo 0");
    EXPECT_EQ (manager.position, 0u);
}

TEST (UndoManager, AnnouncesAnEmptyHistoryWhenDestroyed)
{
    PairRecorder recorder;
    {
        std::vector<std::string> log;
        KRTUndoManager manager;
        manager.undoRedoChanged.connectWithArgs (&PairRecorder::record, &recorder, std::placeholders::_1,
                                                 std::placeholders::_2);
        // true runs the action as it is added.
        manager.addToUndoStack (new LoggedAction (log, "a"), true);
        EXPECT_EQ (log, std::vector<std::string> { "do a" });
    }
    // (true,false) comes from the add, then (false,false) comes from the destructor.
    EXPECT_EQ (recorder.pairs, (std::vector<Pair> { { true, false }, { false, false } }));
}
