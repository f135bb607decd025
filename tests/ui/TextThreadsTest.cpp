// The render thread and the message thread shape, measure and draw at once
// with the shared typefaces, starting before any typeface exists, so that
// their first requests (which reopen the text font) race as well.
#include "ui/KRTDrawText.h"
#include "ui/KRTParagraph.h"
#include "ui/KRTShapedText.h"

#include "include/core/SkSurface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// One thread's work; returns a checksum of what it measured and drew.
double work(const std::vector<KRTTypeface>& ids, std::atomic<int>* go)
{
    while (go->load() == 0) {}
    std::vector<uint32_t> pixels(120 * 30, 0);
    auto surface = SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(120, 30), pixels.data(), 120 * 4);
    double sum = 0;
    for (int round = 0; round < 3; ++round)
        for (KRTTypeface id : ids)
        {
            const KRTTextStyle style{id, 14, 0xFF000000, KRTAlignCentre};
            KRTShapedText t;
            t.shape("-23.4 LUFS \xED\x95\x9C", style, {0, 0});
            t.draw(surface->getCanvas(), {0, 0}, SkRect::MakeWH(120, 30));
            sum += t.bounds.width();
            sum += style.getFont().measureText("0123", 4, SkTextEncoding::kUTF8);
            KRTDrawSymbol(surface->getCanvas(), SkRect::MakeWH(20, 20), "\xE2\x9C\x94", 14, 0xFF000000, KRTAlignCentre);
            KRTParagraph p;
            p.reset(true);
            p.append("Preset name that is long", style);
            p.layout(80);
            if (p.paragraph)
            {
                p.paragraph->paint(surface->getCanvas(), 0, 0);
                sum += p.paragraph->getHeight();
            }
        }
    for (uint32_t px : pixels) sum += px >> 24;
    return sum;
}
} // namespace

TEST(TextThreads, TwoThreadsShapeMeasureAndDrawWithSharedTypefaces)
{
    std::atomic<int> go{0};
    double a = 0, b = 0;
    std::thread render([&] { a = work({KRTTextBold, KRTNumbers, KRTTextRegular, KRTTextNarrowest}, &go); });
    std::thread message([&] { b = work({KRTTextRegular, KRTTextBoldNumbers, KRTNumbersNarrow, KRTTextBold}, &go); });
    go = 1;
    render.join();
    message.join();
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    // Every text id shares the file's face data and came out as the text font.
    SkString family;
    KRTTypefaceFind(KRTTextNarrowest)->getFamilyName(&family);
    EXPECT_STREQ(family.c_str(), "Inter");
}
