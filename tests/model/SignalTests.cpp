/*
 * Exercises KRTSignals::Signal with receivers derived from KRTSignals::Trackable. connectWithArgs
 * binds a member function to a receiver, optionally with fixed values and placeholders, and the
 * slots run in connection order on each emission. Receiver appends to a shared log so the order of
 * calls can be compared as one vector, and CopyCounter counts copies through a shared counter.
 * Most tests cover lifetimes: destroyed receivers drop out, a destroyed signal leaves its
 * receivers intact, and a slot may connect, destroy receivers, destroy the signal or throw in the
 * middle of an emission.
 */
#include "KRTSignals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

struct Receiver : KRTSignals::Trackable
{
    // log is held by reference, so the Log must outlive the receiver.
    Receiver (Log& l, std::string n) : log (l), name (std::move (n)) {}

    void hit() { log.push_back (name); }
    void hitWith (unsigned id, unsigned state) { log.push_back (name + ":" + std::to_string (id) + "," + std::to_string (state)); }
    // run calls whatever the test stored in action. This lets a test act from inside an emission.
    void run() { action(); }
    void add (int& total) { total += 1; }

    Log& log;
    std::string name;
    std::function<void()> action;
};

struct CopyCounter
{
    CopyCounter() = default;
    // Copies share the original's counter and increment it, so every copy made from one value adds
    // to the same count. Moves are not counted.
    CopyCounter (const CopyCounter& other) : copies (other.copies) { ++*copies; }
    CopyCounter (CopyCounter&&) = default;
    std::shared_ptr<int> copies = std::make_shared<int> (0);
};

struct CopyReceiver : KRTSignals::Trackable
{
    // The by-value parameter forces a CopyCounter copy for each call.
    void take (CopyCounter) {}
};

TEST (Signals, SlotsRunInConnectionOrderAndOncePerConnection)
{
    Log log;
    Receiver a (log, "A"), b (log, "B");
    KRTSignals::Signal<void()> signal;
    // Emitting with no slots does nothing, and the log stays empty.
    signal();
    signal.connectWithArgs (&Receiver::hit, &a);
    signal.connectWithArgs (&Receiver::hit, &b);
    // Connecting a twice makes two slots. Each emission logs A, B, A, so two emissions give six
    // entries.
    signal.connectWithArgs (&Receiver::hit, &a);
    signal();
    signal();
    EXPECT_EQ (log, (Log { "A", "B", "A", "A", "B", "A" }));
}

TEST (Signals, BoundValuesAndPlaceholders)
{
    Log log;
    Receiver r (log, "R");
    KRTSignals::Signal<void (unsigned, unsigned)> clicked;
    clicked.connectWithArgs (&Receiver::hit, &r);                                   // arguments dropped
    // For clicked(1, 2) this slot gets the fixed 7 and the first argument, logging "R:7,1". The
    // next slot gets the second argument and the fixed 9, logging "R:2,9". Both placeholder kinds
    // count from 1.
    clicked.connectWithArgs (&Receiver::hitWith, &r, 7u, ArgPlaceholder<1>());      // fixed id, first argument
    clicked.connectWithArgs (&Receiver::hitWith, &r, std::placeholders::_2, 9u);
    clicked (1, 2);
    EXPECT_EQ (log, (Log { "R", "R:7,1", "R:2,9" }));
}

TEST (Signals, ArgumentsByValueAreCopiedOncePerSlotAndReferencesPassedOn)
{
    CopyReceiver r1, r2;
    KRTSignals::Signal<void (CopyCounter)> signal;
    signal.connectWithArgs (&CopyReceiver::take, &r1, std::placeholders::_1);
    signal.connectWithArgs (&CopyReceiver::take, &r2, std::placeholders::_1);
    CopyCounter value;
    // One value sent to two slots gives exactly two copies, one per by-value parameter. The signal
    // itself makes none.
    signal (value);
    EXPECT_EQ (*value.copies, 2);

    Log log;
    Receiver r (log, "R");
    KRTSignals::Signal<void (int&)> counted;
    counted.connectWithArgs (&Receiver::add, &r, std::placeholders::_1);
    counted.connectWithArgs (&Receiver::add, &r, std::placeholders::_1);
    int total = 0;
    // Both slots get a reference to the same total, so it goes from 0 to 2.
    counted (total);
    EXPECT_EQ (total, 2);
}

TEST (Signals, ADestroyedReceiverIsDisconnected)
{
    Log log;
    Receiver a (log, "A"), c (log, "C");
    auto b = std::make_unique<Receiver> (log, "B");
    KRTSignals::Signal<void()> signal;
    signal.connectWithArgs (&Receiver::hit, &a);
    signal.connectWithArgs (&Receiver::hit, b.get());
    signal.connectWithArgs (&Receiver::hit, &c);
    // Destroying b removes its slot, and the emission goes straight from A to C.
    b.reset();
    signal();
    EXPECT_EQ (log, (Log { "A", "C" }));
}

TEST (Signals, ASignalDestroyedBeforeItsReceiversCallsNothing)
{
    Log log;
    auto a = std::make_unique<Receiver> (log, "A");
    auto b = std::make_unique<Receiver> (log, "B");
    {
        KRTSignals::Signal<void()> signal;
        signal.connectWithArgs (&Receiver::hit, a.get());
        signal.connectWithArgs (&Receiver::hit, b.get());
        signal.connectWithArgs (&Receiver::hit, a.get());
    }
    // The receivers outlive the signal. Their destruction must not touch the signal's slots, which
    // are already gone.
    a.reset();
    b.reset();
    EXPECT_TRUE (log.empty());
}

TEST (Signals, ASlotConnectedDuringAnEmissionRunsInThatEmission)
{
    Log log;
    Receiver a (log, "A"), late (log, "late");
    KRTSignals::Signal<void()> signal;
    a.action = [&] {
        log.push_back ("A");
        // late is connected only on the first call, when the log holds one entry. It still runs in
        // that same emission, after A.
        if (log.size() == 1)
            signal.connectWithArgs (&Receiver::hit, &late);
    };
    signal.connectWithArgs (&Receiver::run, &a);
    signal();
    EXPECT_EQ (log, (Log { "A", "late" }));
}

TEST (Signals, ASlotDisconnectedEarlierInTheEmissionIsNotCalled)
{
    Log log;
    Receiver a (log, "A"), c (log, "C");
    auto b = std::make_unique<Receiver> (log, "B");
    KRTSignals::Signal<void()> signal;
    a.action = [&] {
        log.push_back ("A");
        // b is destroyed before its slot is reached, so both emissions log only A and C.
        b.reset();
    };
    signal.connectWithArgs (&Receiver::run, &a);
    signal.connectWithArgs (&Receiver::hit, b.get());
    signal.connectWithArgs (&Receiver::hit, &c);
    signal();
    signal();
    EXPECT_EQ (log, (Log { "A", "C", "A", "C" }));
}

// Runs the closure bound into its slot; the closure lives in the slot, not in
// the receiver, so it may destroy the receiver.
struct Runner : KRTSignals::Trackable
{
    void runBound (const std::function<void()>& action) { action(); }
};

TEST (Signals, ASlotMayDestroyItsOwnReceiverAndItsSuccessors)
{
    Log log;
    auto self = std::make_unique<Runner>();
    auto next = std::make_unique<Receiver> (log, "next");
    auto afterNext = std::make_unique<Receiver> (log, "after");
    Receiver last (log, "last");
    KRTSignals::Signal<void (std::string)> signal;
    // action is bound into the slot as a value, so it survives self being reset. The string
    // argument is dropped by every slot; its length only makes each copy use heap storage. The
    // first emission logs self and last, and the second reaches only last.
    const std::function<void()> action = [&] {
        // The walk stands on this slot's link while all three go away, this one first.
        log.push_back ("self");
        self.reset();
        next.reset();
        afterNext.reset();
    };
    signal.connectWithArgs (&Runner::runBound, self.get(), action);
    signal.connectWithArgs (&Receiver::hit, next.get());
    signal.connectWithArgs (&Receiver::hit, afterNext.get());
    signal.connectWithArgs (&Receiver::hit, &last);
    signal ("a text long enough to live on the heap, copied for every slot");
    signal ("again");
    EXPECT_EQ (log, (Log { "self", "last", "last" }));
}

TEST (Signals, ASlotMayDestroyTheEmittingSignal)
{
    Log log;
    Receiver first (log, "first"), second (log, "second");
    auto signal = std::make_unique<KRTSignals::Signal<void()>>();
    first.action = [&] {
        log.push_back ("first");
        // The emission must stop after first, without calling second and without touching the
        // destroyed signal.
        signal.reset();
    };
    signal->connectWithArgs (&Receiver::run, &first);
    signal->connectWithArgs (&Receiver::hit, &second);
    (*signal)();
    EXPECT_EQ (signal, nullptr);
    EXPECT_EQ (log, (Log { "first" }));
}

TEST (Signals, AThrowingSlotEndsTheEmissionAndLeavesTheRing)
{
    Log log;
    Receiver thrower (log, "T"), after (log, "after");
    bool fail = true;
    thrower.action = [&] {
        log.push_back ("T");
        if (fail)
            throw std::runtime_error ("slot failed");
    };
    KRTSignals::Signal<void()> signal;
    signal.connectWithArgs (&Receiver::run, &thrower);
    signal.connectWithArgs (&Receiver::hit, &after);
    // The exception leaves the emission before after is called. Once fail is cleared, the next
    // emission runs both slots, giving T, T, after.
    EXPECT_THROW (signal(), std::runtime_error);
    fail = false;
    signal();
    EXPECT_EQ (log, (Log { "T", "T", "after" }));
}

TEST (Signals, AReceiverOnManySignalsOutlivesSome)
{
    Log log;
    Receiver r (log, "R");
    auto s1 = std::make_unique<KRTSignals::Signal<void()>>();
    KRTSignals::Signal<void()> s2;
    s1->connectWithArgs (&Receiver::hit, &r);
    s2.connectWithArgs (&Receiver::hit, &r);
    // Destroying s1 must leave r's connection to s2 working.
    s1.reset();
    s2();
    EXPECT_EQ (log, (Log { "R" }));
}
} // namespace
