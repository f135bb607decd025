// The text block: what its painter draws, the hand-over of the paragraph
// from the owner to the painter, and how appended runs form one paragraph.
#include "TextRaster.h"

#include "ui/KRTTextBlock.h"

#include <gtest/gtest.h>

namespace
{
// The fixture only keeps JUCE's GUI support alive for the blocks and painters each test builds.
class TextBlockTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

// Long enough to need more than two lines at a width of 120, as the ellipsis test asserts.
const std::string kLong = "The quick brown fox jumps over the lazy dog again and again";
} // namespace

TEST_F (TextBlockTest, PaintsNothingUntilGivenALaidOutParagraph)
{
    struct Case
    {
        const char* what;
        bool publish, append, layout;
    };
    // Each case builds a fresh block and stops at a different stage, from no paragraph at all to a
    // paragraph that was appended to but never laid out.
    const Case cases[] = {
        { "never given a paragraph", false, false, false },
        { "given one with nothing appended", true, false, true },
        { "given one appended to but not laid out", true, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KRTTextBlock block;
        // A new block's scaffold already points at that block's painter.
        EXPECT_EQ (block.scaffold->painter.load(), block.painter);
        if (c.publish)
        {
            block.graf = std::make_shared<KRTParagraph>();
            block.graf->reset (false);
            if (c.append)
                block.append ("Hello");
            if (c.layout)
                block.graf->layout (200);
            // The painter holds a paragraph in both published cases, so a blank raster comes from
            // that paragraph's state and not from a missing one.
            block.painter->setGraf (block.graf);
            EXPECT_TRUE (block.painter->graf.load());
        }
        TextRaster r (220, 40);
        block.painter->skPaint (r.canvas);
        EXPECT_EQ (r.maxAlpha(), 0);
    }
}

TEST_F (TextBlockTest, HandsOverTheParagraphAndStartsAFreshOneOnTheNextAppend)
{
    KRTTextBlock block;
    block.append ("First line");
    block.graf->layout (200);
    const auto published = block.graf;
    ASSERT_TRUE (published->paragraph);
    block.painter->setGraf (block.graf);
    // Handing over moves the paragraph: the block is left without one, and the painter holds the
    // very same object.
    EXPECT_FALSE (block.graf);
    EXPECT_EQ (block.painter->graf.load(), published);

    // The painter draws exactly the paragraph at the block's origin, in the
    // default style: white, left-aligned.
    TextRaster viaPainter (220, 40), direct (220, 40);
    block.painter->skPaint (viaPainter.canvas);
    published->paragraph->paint (direct.canvas, 0, 0);
    // Painting through the painter gives the same pixels as painting the paragraph straight at (0,
    // 0).
    EXPECT_EQ (viaPainter.pixels, direct.pixels);
    const SkIRect ink = viaPainter.ink();
    ASSERT_GE (ink.fLeft, 0);
    EXPECT_LT (ink.fLeft, 4);
    EXPECT_EQ (viaPainter.maxAlpha(), 255);
    // Every fully opaque pixel must be white.
    for (uint32_t p : viaPainter.pixels)
    {
        if ((p >> 24) == 255)
        {
            EXPECT_EQ (p, 0xFFFFFFFFu);
        }
    }

    block.append ("Second");
    ASSERT_TRUE (block.graf);
    // With the block's paragraph handed over, the next append starts a new paragraph and leaves
    // the published one untouched.
    EXPECT_NE (block.graf, published);
    EXPECT_TRUE (published->laidOut); // not appended to since it was laid out
    TextRaster again (220, 40);
    block.painter->skPaint (again.canvas);
    // The painter keeps drawing the published paragraph until it is given another one.
    EXPECT_EQ (again.pixels, direct.pixels);
}

TEST_F (TextBlockTest, AnEmptyParagraphResetWithAnEllipsisWrapsOnceAppendedTo)
{
    KRTTextBlock block;
    block.graf = std::make_shared<KRTParagraph>();
    // reset(true) is followed by an append and a layout at width 120, which must still produce
    // more than two lines.
    block.graf->reset (true);
    block.append (kLong);
    block.graf->layout (120);
    ASSERT_TRUE (block.graf->paragraph);
    EXPECT_GT (block.graf->paragraph->lineNumber(), 2u);

    // An owner's reset of a paragraph that holds text drops that text.
    block.graf->reset (false);
    // After the reset only "Short" remains, which fits on one line at the same width.
    block.append ("Short");
    block.graf->layout (120);
    EXPECT_EQ (block.graf->paragraph->lineNumber(), 1u);
}

TEST_F (TextBlockTest, TwoStylesMakeOneParagraphOnOneLineAlignedByTheLastRun)
{
    KRTTextBlock block;
    // A bold left-aligned run followed by a regular right-aligned run, both at size 17 and in the
    // same colour.
    block.style = { KRTTextBold, 17, 0xFFFFFFFF, KRTAlignLeft };
    block.append ("Label ");
    block.style = { KRTTextRegular, 17, 0xFFFFFFFF, KRTAlignRight };
    block.append ("value");
    block.graf->layout (280);
    ASSERT_TRUE (block.graf->paragraph);
    EXPECT_EQ (block.graf->paragraph->lineNumber(), 1u);
    const float height = block.graf->paragraph->getHeight();
    block.painter->setGraf (block.graf);

    TextRaster r (300, 60);
    block.painter->skPaint (r.canvas);
    const SkIRect ink = r.ink();
    // The last run is right-aligned, so the ink ends near the layout width of 280 and starts past
    // x 100; the two runs therefore share one line instead of splitting to the edges.
    EXPECT_NEAR (ink.fRight, 280, 2);
    EXPECT_GT (ink.fLeft, 100);
    // No ink falls below the laid-out height, rounded up, plus one pixel.
    EXPECT_LE (ink.fBottom, std::ceil (height) + 1);
}
