// The frame hand-over between the editor's timer and its render thread: the
// reader must only ever see whole frames, each newer than the last, however
// the two threads interleave (run under ThreadSanitizer in CI).
#include "TLMTripleBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

namespace
{
// A frame whose every word carries its sequence number: a torn copy shows.
struct Frame
{
    std::array<std::uint64_t, 32> words {};
};
} // namespace

TEST (TripleBuffer, ReaderSeesOnlyIncreasingWholeFrames)
{
    TLMTripleBuffer<Frame> frames;
    constexpr std::uint64_t published = 20000;
    std::atomic<bool> done { false };
    std::atomic<std::uint64_t> reads { 0 };

    std::thread writer ([&] {
        for (std::uint64_t n = 1; n <= published; ++n)
        {
            frames.staged.words.fill (n);
            frames.performUpdate();
            // Now and then wait for the reader, so that the two interleave
            // however fast this side runs.
            if (n % 64 == 0)
                for (const auto before = reads.load(); reads.load() == before;)
                    std::this_thread::yield();
        }
        done = true;
    });

    std::uint64_t last = 0, seen = 0, torn = 0, backwards = 0;
    const auto check = [&] {
        const Frame* frame = frames.readLatest();
        if (frame == nullptr)
            return;
        const std::uint64_t n = frame->words[0];
        for (const auto word : frame->words)
            torn += word != n ? 1 : 0;
        backwards += n < last ? 1 : 0;
        seen += n > last ? 1 : 0;
        last = n;
    };
    while (! done.load())
    {
        check();
        ++reads;
    }
    writer.join();
    check(); // the newest frame is there once the writer is done
    EXPECT_EQ (torn, 0u);
    EXPECT_EQ (backwards, 0u);
    EXPECT_GT (seen, 1u);
    EXPECT_EQ (last, published);
}
