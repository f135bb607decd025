// The meter channel: queueing, overflow, delivery order, several sinks,
// disconnection, bad input from either side, and a producer/consumer stress
// run with repeated re-registration (run under ThreadSanitizer in CI).
#include "dsp/MeterMessaging.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

using Point = SharedMeterTypes::DataPoint<float>;
using Array = SharedMeterTypes::DataArray<float>;
using Block = SharedMeterTypes::TLMAudioBufferMeter<float>;

// Collects the values a sink receives.
struct Collector
{
    std::vector<float> values;
    MeterMessaging::Sink sink()
    {
        return [this](const MeterData& d) { values.push_back(static_cast<const Point&>(d).mValue); };
    }
};

TEST(MeterMessaging, NothingIsQueuedForAKeyWithoutASink)
{
    MeterMessaging channel;
    EXPECT_FALSE(channel.isLive());
    channel.SourceMeterDSP<Point>(1, 0, 1.0f);
    Collector other;
    channel.AddMeterSink<Point>(2, 0, other.sink());
    for (int i = 0; i < 100; ++i)
        channel.SourceMeterDSP<Point>(1, 0, 1.0f);
    EXPECT_FALSE(channel.hasOverflowed()) << "the unregistered key stopped at the flag test";
    channel.Drain();
    EXPECT_TRUE(other.values.empty());
}

TEST(MeterMessaging, FortyFiveQueueTheNextIsDroppedAndReportedAndTheDrainDeliversEveryQueuedRecord)
{
    MeterMessaging channel;
    Collector a, b;
    channel.AddMeterSink<Point>(1, 0, a.sink());
    channel.AddMeterSink<Point>(5, 2, b.sink());
    for (int i = 1; i <= 45; ++i)
        EXPECT_TRUE(channel.SourceMeterDSP<Point>(1, 0, static_cast<float>(i)));
    EXPECT_FALSE(channel.hasOverflowed());
    EXPECT_FALSE(channel.SourceMeterDSP<Point>(1, 0, 46.0f)) << "the producer learns of the drop";
    EXPECT_TRUE(channel.hasOverflowed());
    EXPECT_TRUE(channel.SourceMeterDSP<Point>(7, 0, 1.0f)) << "a key nobody listens to drops nothing";
    for (int i = 1; i <= 3; ++i)
        channel.SourceMeterDSP<Point>(5, 2, 100.0f + i);

    // One ring's overflow costs no other key anything, and the full ring
    // still delivers all it holds.
    channel.Drain();
    ASSERT_EQ(a.values.size(), 45u);
    EXPECT_EQ(a.values.front(), 1.0f);
    EXPECT_EQ(a.values.back(), 45.0f);
    EXPECT_EQ((std::vector<float>{101, 102, 103}), b.values);
    EXPECT_FALSE(channel.hasOverflowed());

    for (int i = 1; i <= 4; ++i)
        channel.SourceMeterDSP<Point>(1, 0, static_cast<float>(i));
    channel.Drain();
    EXPECT_EQ((std::vector<float>{45, 1, 2, 3, 4}), std::vector<float>(a.values.end() - 5, a.values.end()));
}

TEST(MeterMessaging, ARingOfAnotherLengthQueuesOneLessThanItsSlots)
{
    // The keys the display draws over time ask for longer rings; the rest
    // keep theirs.
    MeterMessaging channel;
    Collector point, other;
    std::vector<float> array;
    channel.AddMeterSinkWithRing<Point>(1, 0, 400, point.sink());
    channel.AddMeterSinkWithRing<Array>(
        2, 0, 400, [&array](const MeterData& d) { array.push_back(static_cast<const Array&>(d).mValues.data()[0]); }, 3);
    channel.AddMeterSink<Point>(6, 0, other.sink());
    for (int i = 1; i <= 399; ++i)
    {
        ASSERT_TRUE(channel.SourceMeterDSP<Point>(1, 0, static_cast<float>(i)));
        ASSERT_TRUE(channel.SourceMeterDSP<Array>(2, 0, std::array<float, 3>{static_cast<float>(i), 0, 0}, 3u));
        channel.SourceMeterDSP<Point>(6, 0, 1.0f);
    }
    EXPECT_FALSE(channel.SourceMeterDSP<Point>(1, 0, 400.0f));
    EXPECT_FALSE(channel.SourceMeterDSP<Array>(2, 0, std::array<float, 3>{400, 0, 0}, 3u));
    channel.Drain();
    EXPECT_EQ(point.values.size(), 399u);
    EXPECT_EQ(point.values.back(), 399.0f);
    EXPECT_EQ(array.size(), 399u);
    EXPECT_EQ(array.back(), 399.0f);
    EXPECT_EQ(other.values.size(), 45u);
}

TEST(MeterMessaging, DrainListenersHearEveryDrainAfterItsRecords)
{
    MeterMessaging channel;
    Collector a;
    std::vector<size_t> heard;  // the records delivered by then, at each drain
    channel.AddMeterSink<Point>(1, 0, a.sink());
    channel.AddDrainListener([] { throw std::runtime_error("a failing listener"); });
    channel.AddDrainListener(std::function<void()>());
    channel.AddDrainListener([&] { heard.push_back(a.values.size()); });
    channel.SourceMeterDSP<Point>(1, 0, 1.0f);
    channel.SourceMeterDSP<Point>(1, 0, 2.0f);
    channel.Drain();
    channel.Drain();  // nothing came: heard all the same
    EXPECT_EQ((std::vector<size_t>{2, 2}), heard);

    channel.DisconnectAllSinks();
    channel.AddMeterSink<Point>(1, 0, a.sink());
    channel.Drain();
    EXPECT_EQ(heard.size(), 2u) << "dropped with the sinks";
}

TEST(MeterMessaging, TwoSinksOnOneKeyBothReceiveEveryRecord)
{
    MeterMessaging channel;
    Collector first, second;
    channel.AddMeterSink<Point>(3, 0, first.sink());
    channel.AddMeterSink<Point>(3, 0, second.sink());
    channel.SourceMeterDSP<Point>(3, 0, 1.0f);
    channel.SourceMeterDSP<Point>(3, 0, 2.0f);
    channel.Drain();
    EXPECT_EQ((std::vector<float>{1, 2}), first.values);
    EXPECT_EQ((std::vector<float>{1, 2}), second.values);
}

TEST(MeterMessaging, AThrowingSinkLosesThatRecordOnly)
{
    MeterMessaging channel;
    std::vector<float> seen;
    channel.AddMeterSink<Point>(1, 0, [&seen](const MeterData& d) {
        const float v = static_cast<const Point&>(d).mValue;
        if (v == 2.0f)
            throw std::runtime_error("bad record");
        seen.push_back(v);
    });
    Collector later;
    channel.AddMeterSink<Point>(3, 0, later.sink());
    for (float v : {1.0f, 2.0f, 3.0f})
        channel.SourceMeterDSP<Point>(1, 0, v);
    channel.SourceMeterDSP<Point>(3, 0, 7.0f);

    EXPECT_NO_THROW(channel.Drain());
    EXPECT_EQ((std::vector<float>{1, 3}), seen);
    EXPECT_EQ(std::vector<float>{7.0f}, later.values) << "the next key is served in the same drain";
    channel.Drain();
    EXPECT_EQ((std::vector<float>{1, 3}), seen) << "the failed record is gone";
}

TEST(MeterMessaging, AfterDisconnectNothingIsStoredAndRegistrationStartsFresh)
{
    MeterMessaging channel;
    Collector c;
    channel.AddMeterSink<Point>(4, 0, c.sink());
    channel.SourceMeterDSP<Point>(4, 0, 1.0f); // waits in the ring
    channel.DisconnectAllSinks();
    EXPECT_FALSE(channel.isLive());
    for (int i = 0; i < 100; ++i)
        channel.SourceMeterDSP<Point>(4, 0, 2.0f);
    EXPECT_FALSE(channel.hasOverflowed()) << "publications stop at the flag test";
    channel.Drain();
    EXPECT_TRUE(c.values.empty());

    Collector fresh;
    channel.AddMeterSink<Point>(4, 0, fresh.sink());
    EXPECT_TRUE(channel.isLive());
    channel.Drain();
    EXPECT_TRUE(fresh.values.empty()) << "the waiting value went with the old ring";
    channel.SourceMeterDSP<Point>(4, 0, 3.0f);
    channel.Drain();
    EXPECT_EQ(std::vector<float>{3.0f}, fresh.values);
    EXPECT_TRUE(c.values.empty());
}

// A value record that counts the records alive: the rings' storage.
struct CountedPoint : Point
{
    static inline std::atomic<long> alive { 0 };
    CountedPoint() { ++alive; }
    CountedPoint(const CountedPoint& other) : Point(other) { ++alive; }
    ~CountedPoint() { --alive; }
};

// Closing the window disconnects its sinks: the rings go with them, the
// long ones a history keeps too, whatever they hold, and a display built
// later registers fresh ones. A ring a block being published may still be
// writing into goes only once the block has left: while the producer stays
// inside, it is kept (past the short wait) and goes at the next
// registration (or with the channel).
TEST(MeterMessaging, DisconnectFreesTheRingsOnceNoBlockCanWriteIntoThem)
{
    {
        MeterMessaging channel;
        Collector c;
        channel.AddMeterSinkWithRing<CountedPoint>(1, 0, 8192, c.sink());
        channel.AddMeterSink<CountedPoint>(2, 0, c.sink());
        channel.SourceMeterDSP<CountedPoint>(1, 0, 1.0f); // waiting in the ring
        EXPECT_EQ(CountedPoint::alive.load(), 8192 + 46);
        channel.DisconnectAllSinks();
        EXPECT_EQ(CountedPoint::alive.load(), 0) << "the rings stayed after the sinks went";
    }

    MeterMessaging channel;
    Collector c;
    channel.AddMeterSinkWithRing<CountedPoint>(1, 0, 8192, c.sink());
    channel.beginPublishing(); // a block stays inside its publishing
    channel.DisconnectAllSinks();
    EXPECT_EQ(CountedPoint::alive.load(), 8192) << "freed while a block could still write into it";
    channel.endPublishing();
    channel.AddMeterSink<CountedPoint>(2, 0, c.sink());
    EXPECT_EQ(CountedPoint::alive.load(), 46) << "kept after the block left";
}

TEST(MeterMessaging, ArraysAndBlocksAreClampedToTheRegisteredStorage)
{
    MeterMessaging channel;
    std::vector<std::vector<float>> arrays;
    channel.AddMeterSink<Array>(6, 0, [&](const MeterData& d) {
        const auto& a = static_cast<const Array&>(d);
        arrays.emplace_back(a.mValues.data(), a.mValues.data() + a.mCount);
    }, 3);
    std::vector<std::pair<unsigned, float>> blocks;
    channel.AddMeterSink<Block>(12, 0, [&](const MeterData& d) {
        const auto& b = static_cast<const Block&>(d);
        blocks.emplace_back(b.mFrames, b.mBuffer->mChannels[1][b.mFrames - 1]);
    }, 2u, 8u);

    channel.SourceMeterDSP<Array>(6, 0, std::array<float, 3>{1, 2, 3}, 2u);
    channel.SourceMeterDSP<Array>(6, 0, std::array<float, 18>{4, 5, 6, 7, 8}, 18u);
    const float plain[2] = {9, 10};
    channel.SourceMeterDSP<Array>(6, 0, plain, 5u);

    TLMAudioBuffer<float> mono(1, 64);
    for (unsigned i = 0; i < 64; ++i)
        mono.mChannels[0][i] = static_cast<float>(i);
    mono.mNumFrames = 20;
    channel.SourceMeterDSP<Block>(12, 0, &mono, 5u);
    channel.SourceMeterDSP<Block>(12, 0, &mono, 64u);

    channel.Drain();
    EXPECT_EQ((std::vector<std::vector<float>>{{1, 2}, {4, 5, 6}, {9, 10}}), arrays);
    ASSERT_EQ(2u, blocks.size());
    EXPECT_EQ(5u, blocks[0].first);
    EXPECT_EQ(4.0f, blocks[0].second) << "a mono block goes into every channel";
    EXPECT_EQ(8u, blocks[1].first) << "clamped to the registered 8 frames";
    EXPECT_EQ(7.0f, blocks[1].second);
}

TEST(MeterMessaging, BadInputIsIgnored)
{
    MeterMessaging channel;
    Collector c;
    // Refused registrations: nothing changes.
    channel.AddMeterSink<Point>(1, 0, MeterMessaging::Sink());
    channel.AddMeterSink<Point>(14, 0, c.sink());
    channel.AddMeterSink<Point>(0, 20, c.sink());
    channel.AddMeterSink<Point>(-1, 0, c.sink());
    channel.AddMeterSink<Block>(2, 0, c.sink(), 2u, 0u);
    EXPECT_FALSE(channel.isLive());

    channel.AddMeterSink<Point>(1, 0, c.sink());
    // Keys out of range and the wrong record form write nothing.
    channel.SourceMeterDSP<Point>(14, 0, 5.0f);
    channel.SourceMeterDSP<Point>(1, -1, 5.0f);
    channel.SourceMeterDSP<Point>(1, 20, 5.0f);
    const float values[2] = {7, 8};
    channel.SourceMeterDSP<Array>(1, 0, values, 2u);
    channel.SourceMeterDSP<Point>(1, 0, 1.0f);
    channel.Drain();
    EXPECT_EQ(std::vector<float>{1.0f}, c.values);
}

struct Widget
{
    std::vector<float> seen;
    void onValue(const MeterData& d) { seen.push_back(static_cast<const Point&>(d).mValue); }
};

TEST(MeterMessaging, MemberSinkKeepsItsWidgetAliveUntilDisconnected)
{
    MeterMessaging channel;
    auto widget = std::make_shared<Widget>();
    std::weak_ptr<Widget> watch = widget;
    channel.AddMeterSink<Point>(8, 0, &Widget::onValue, widget);
    channel.AddMeterSink<Point>(8, 1, &Widget::onValue, std::shared_ptr<Widget>());
    widget.reset();
    ASSERT_FALSE(watch.expired());
    channel.SourceMeterDSP<Point>(8, 0, 2.5f);
    channel.SourceMeterDSP<Point>(8, 1, 9.0f);
    channel.Drain();
    EXPECT_EQ(std::vector<float>{2.5f}, watch.lock()->seen);
    channel.DisconnectAllSinks();
    EXPECT_TRUE(watch.expired());
}

// One producer (the audio thread's role) publishes increasing sequence
// numbers on several keys; the consumer drains, and now and then registers
// the keys again (replacing their rings under the producer) or disconnects
// everything. Every delivered sequence must increase per key and every array
// must be whole (all entries from one publication).
TEST(MeterMessaging, StressProducerDrainAndReRegistration)
{
    MeterMessaging channel;
    std::atomic<bool> done{false};
    constexpr int kPublications = 60000;

    // One record per sink: sinks accumulate on re-registration, and each
    // must see strictly increasing, whole records.
    struct Seen
    {
        float last = -1.0f;
        bool ordered = true;
        bool whole = true;
        long count = 0;

        void see(float v, bool wholeRecord)
        {
            ordered = ordered && v > last;
            whole = whole && wholeRecord;
            last = v;
            ++count;
        }
    };
    std::deque<Seen> seen; // consumer thread only; references stay valid

    auto registerAll = [&] {
        Seen& point = seen.emplace_back();
        channel.AddMeterSink<Point>(1, 0, [&point](const MeterData& d) {
            point.see(static_cast<const Point&>(d).mValue, true);
        });
        Seen& array = seen.emplace_back();
        channel.AddMeterSink<Array>(10, 3, [&array](const MeterData& d) {
            const auto& a = static_cast<const Array&>(d);
            const float v = a.mValues.data()[0];
            bool whole = a.mCount == 18;
            for (unsigned i = 0; i < a.mCount; ++i)
                whole = whole && a.mValues.data()[i] == v;
            array.see(v, whole);
        }, 18);
        Seen& block = seen.emplace_back();
        channel.AddMeterSink<Block>(13, 19, [&block](const MeterData& d) {
            const auto& b = static_cast<const Block&>(d);
            const float v = b.mBuffer->mChannels[0][0];
            bool whole = b.mFrames == 32;
            for (unsigned c = 0; c < 2; ++c)
                for (unsigned i = 0; i < b.mFrames; ++i)
                    whole = whole && b.mBuffer->mChannels[c][i] == v;
            block.see(v, whole);
        }, 2u, 32u);
    };
    registerAll();

    std::thread producer([&] {
        std::array<float, 18> values{};
        TLMAudioBuffer<float> block(2, 32);
        for (int i = 0; i < kPublications; ++i)
        {
            const float v = static_cast<float>(i);
            values.fill(v);
            for (unsigned c = 0; c < 2; ++c)
                for (unsigned f = 0; f < 32; ++f)
                    block.mChannels[c][f] = v;
            // Every other round inside one bracket, as a DSP block sends its
            // values: rings replaced meanwhile must outlive the bracket.
            const bool bracketed = i % 2 == 0;
            if (bracketed)
                channel.beginPublishing();
            channel.SourceMeterDSP<Point>(1, 0, v);
            channel.SourceMeterDSP<Array>(10, 3, values, 18u);
            channel.SourceMeterDSP<Block>(13, 19, &block, 32u);
            if (bracketed)
                channel.endPublishing();
            if (i % 64 == 0)
                std::this_thread::yield();
        }
        done.store(true);
    });

    std::thread consumer([&] {
        for (int frame = 0; !done.load(); ++frame)
        {
            channel.Drain();
            if (frame % 7 == 3)
                registerAll(); // fresh rings while the producer writes into the old ones
            if (frame % 53 == 20)
            {
                channel.DisconnectAllSinks();
                registerAll();
            }
            std::this_thread::yield();
        }
        channel.Drain();
    });

    producer.join();
    consumer.join();
    long delivered = 0;
    for (std::size_t k = 0; k < seen.size(); ++k)
    {
        EXPECT_TRUE(seen[k].ordered) << "sink " << k;
        EXPECT_TRUE(seen[k].whole) << "sink " << k;
        delivered += seen[k].count;
    }
    EXPECT_GT(delivered, 0);
}

} // namespace
