// A thread's deferred calls run as its outermost block ends; the host's callback inside one of those
// (the resume's process-level question) ends the thread, or closes, or suspends again.
// ./deferred_exit.X PLUGIN.so [rounds]
#include "host.h"
static thread_local int tStage = 0;
static thread_local int tMode = 0;
static void hook(AEffect* e, int op)
{
    // stage 1: inside the block (GetTime): ask for suspend + resume (+ arrangement), deferred
    if (tStage == 1 && op == audioMasterGetTime)
    {
        tStage = 2;
        D(e, effMainsChanged, 0, 0);
        if (tMode & 4) setArrangement(e, 0);
        D(e, effMainsChanged, 0, 1);
        return;
    }
    // stage 2: inside the deferred resume made at the block's end (ProcessLevel during the resume)
    if (tStage == 2 && op == audioMasterGetCurrentProcessLevel)
    {
        tStage = 3;
        if (tMode & 1) D(e, effClose);                   // deferred again
        if (tMode & 2) { D(e, effMainsChanged, 0, 0); }  // deferred again
        if (tMode & 8) pthread_exit(nullptr);
    }
}
int main(int argc, char** argv)
{
    loadLibrary(argv[1]);
    int rounds = argc > 2 ? atoi(argv[2]) : 4;
    startWatchdog(60, "deferred-exit");
    int cases = 0;
    for (int r = 0; r < rounds; ++r)
        for (int mode = 0; mode < 16; ++mode)
        {
            cases++;
            static char stepName[64];
            snprintf(stepName, sizeof stepName, "round %d mode %d", r, mode);
            gStep = stepName;
            AEffect* e = openEffect();
            D(e, effMainsChanged, 0, 1);
            std::atomic<bool> stop {false};
            std::atomic<long> otherBlocks {0};
            std::thread other([&] { Block b(2, 512, 9); while (!stop.load()) { processChecked(e, b, 512); otherBlocks++; } });
            while (otherBlocks.load() < 3) std::this_thread::yield();
            std::thread t([&] {
                tHook = hook;
                tMode = mode;
                tStage = 1;
                Block b(2, 512, 3);
                // the first blocks may pass through beside the other thread's: until the hook ran
                for (int i = 0; i < 1000 && tStage == 1; ++i) processChecked(e, b, 512);
                if (tStage == 1) fail("the block never reached the wrapper");
                tHook = nullptr;
            });
            t.join();
            long b0 = otherBlocks.load();
            while (otherBlocks.load() < b0 + 3) std::this_thread::yield();
            const bool closed = mode & 1;
            if (!closed)
            {
                D(e, effMainsChanged, 0, 0);
                setArrangement(e, 1);
                D(e, effMainsChanged, 0, 1);
                Block b(2, 512, 4);
                for (int i = 0; i < 5; ++i) processChecked(e, b, 512);
            }
            stop = true;
            other.join();
            if (!closed) D(e, effClose);
            else if (D(e, effEditIdle) != 0) fail("a call after the close answered");
        }
    printf("deferred-exit: %d cases\n", cases);
    printStats("deferred-exit");
    return gFailures.load() ? 1 : 0;
}
