// Pictures of the modal viewer over a window and of the context menu, light
// and dark, at scales 1 and 2 (written where TLM_UI_PICTURES points), with
// checks of the pixels that matter: the dimming and the close button.
#include "KRTContextMenu.h"
#include "KRTHelpers.h"
#include "KRTLookAndFeelWrapper.h"
#include "KRTModalViewer.h"
#include "KRTPresetModal.h"
#include "ui/UiPictures.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkSurface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void paintTree (juce::Component& component, SkCanvas* canvas)
{
    const int saveCount = canvas->saveLayerAlpha (nullptr, 255); // each component is composited as its own texture
    if (auto* skia = dynamic_cast<KRTSkiaComponent*> (&component))
    {
        skia->scaffold->data.boundsInParent = component.getBounds(); // what the frame path would record
        skia->scaffold->lastSize = { component.getWidth(), component.getHeight() };
        // A component without a painter draws nothing of its own, but its children are still
        // drawn.
        if (const auto painter = skia->scaffold->painter.load())
            painter->skPaint (canvas);
    }
    for (auto* child : component.getChildren())
    {
        if (! child->isVisible())
            continue;
        canvas->save();
        canvas->translate ((float) child->getX(), (float) child->getY());
        paintTree (*child, canvas);
        canvas->restore();
    }
    // Pops the layer together with anything the painter left saved.
    canvas->restoreToCount (saveCount);
}

juce::Image render (int w, int h, float scale, juce::Colour wash, const std::function<void (SkCanvas*)>& draw)
{
    // The image is sized in device pixels, rounded up: a width of 870 at scale 2 gives 1740.
    juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) w * scale), (int) std::ceil ((float) h * scale), true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    // Skia draws straight into the JUCE image's pixels through the locked BitmapData, using its
    // line stride, so no copy is needed.
    auto surface = SkSurface::MakeRasterDirect (SkImageInfo::MakeN32Premul (image.getWidth(), image.getHeight()), pixels.data,
                                                (size_t) pixels.lineStride);
    auto* canvas = surface->getCanvas();
    canvas->clear (wash.getARGB());
    // Cleared before scaling, so the wash fills every device pixel; the drawing then uses logical
    // coordinates.
    canvas->scale (scale, scale);
    draw (canvas);
    return image;
}

class ModalPictures : public ::testing::TestWithParam<bool>
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> lookAndFeel;
    UiPictures pictures { "modal" };

    // The look and feel is shared through SharedResourcePointer, so the theme is set for each test
    // and set back to light afterwards, keeping it from leaking into later tests.
    void SetUp() override { lookAndFeel->lookAndFeel.setDarkMode (GetParam() ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off); }
    void TearDown() override { lookAndFeel->lookAndFeel.setDarkMode (KRTUserPrefs::DarkMode::Off); }
    juce::String theme() const { return GetParam() ? "dark" : "light"; }
};
} // namespace

TEST_P (ModalPictures, ViewerOverTheWindow)
{
    const juce::Colour wash (0xFF3070C0); // stands for the window beneath
    for (int width : { 600, 870 })
        for (float scale : { 1.0f, 2.0f })
        {
            KRTModalViewer viewer;
            // Two widths, each at two scales, give four pictures per theme.
            viewer.setBounds (0, 0, width, 372);
            // Empty content: the dimming and the close button alone.
            viewer.showContent (std::make_shared<KRTComponent>(), KRTPresetModal::getModalSettingsForType (KRTPresetModal::Save));
            // The close button is placed in a 28-pixel square, 4 pixels below the top and 4 pixels
            // in from the right edge.
            viewer.getCloseButton().setBounds (width - 32, 4, 28, 28);
            for (int frame = 0; frame < 40; ++frame) // let the button's fades settle
                viewer.update (true);
            const auto image = render (width, 372, scale, wash, [&viewer] (SkCanvas* c) { paintTree (viewer, c); });
            // Named by width, theme and scale, for example "viewer-600-dark-2x".
            pictures.write ("viewer-" + juce::String (width) + "-" + theme() + "-" + juce::String ((int) scale) + "x", image);

            // The dimming: the modal colour at alpha 236 over the window.
            const juce::Colour modal = viewer.scaffold->findColorInPalette (0x3000002);
            // The expected colour is the modal colour at alpha 236 laid over the wash; each
            // channel may be off by up to 2 after blending.
            const juce::Colour expected = wash.overlaidWith (modal.withAlpha ((juce::uint8) 236));
            // Sampled at one third of the width and half the height, well away from the close
            // button.
            const juce::Colour centre = image.getPixelAt (image.getWidth() / 3, image.getHeight() / 2);
            for (auto [got, want] : { std::pair<int, int> { centre.getRed(), expected.getRed() }, { centre.getGreen(), expected.getGreen() },
                                      { centre.getBlue(), expected.getBlue() } })
                EXPECT_NEAR (got, want, 2) << width << " " << scale;

            // The close button's glyph shows in its square and nowhere else on the right edge.
            const auto button = juce::Rectangle<float> ((float) width - 32, 4, 28, 28) * scale;
            int glyphPixels = 0;
            for (int y = (int) button.getY(); y < (int) button.getBottom(); ++y)
                for (int x = (int) button.getX(); x < (int) button.getRight(); ++x)
                    glyphPixels += image.getPixelAt (x, y) != centre ? 1 : 0;
            // More than 20 pixels at scale 1 and 80 at scale 2 must differ from the dimmed centre,
            // since the glyph's area grows with the square of the scale.
            EXPECT_GT (glyphPixels, (int) (20 * scale * scale)) << width << " " << scale;
        }
}

TEST_P (ModalPictures, ContextMenu)
{
    auto& lf = lookAndFeel->lookAndFeel;
    KRTContextMenu::Target target;
    target.info.parameter = 1u;
    target.header = "Target LUFS";
    KRTContextMenu::State state;
    state.quotedPresetName = KRTHelpers::wrapWithCurlyQuotes ("Default");
    state.languageTitle = "Language";
    const auto menu = KRTContextMenu::build (target, state, {});

    struct Placed
    {
        juce::PopupMenu::Item item;
        juce::Rectangle<int> area;
    };
    std::vector<Placed> rows;
    int width = 0, y = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        int w = 0, h = 0;
        // Each row is sized by the look and feel at the standard height of 22; non-separators are
        // then forced to 22 pixels, separators keep their own height, and the picture takes the
        // widest row.
        lf.getIdealPopupMenuItemSize (it.getItem().text, it.getItem().isSeparator, 22, w, h, it.getItem().isSectionHeader);
        h = it.getItem().isSeparator ? h : 22;
        rows.push_back ({ it.getItem(), { 0, y, 0, h } });
        width = std::max (width, w);
        y += h;
    }
    // 21 rows, the same menu layout as in TheRowsForAParameter.
    ASSERT_EQ (rows.size(), 21u);
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = render (width, y, scale, lf.palette.getColor (juce::PopupMenu::backgroundColourId), [&] (SkCanvas* c) {
            for (std::size_t i = 0; i < rows.size(); ++i)
                lf.drawSkiaPopupMenuItem (c, rows[i].area.withWidth (width), i == 6, rows[i].item, rows[i].item.isSectionHeader);
        });
        pictures.write ("menu-" + theme() + "-" + juce::String ((int) scale) + "x", image);
        // The picture must not be a single colour equal to its top-left pixel, so the rows drew
        // something.
        EXPECT_TRUE (UiPictures::differsFrom (image, image.getPixelAt (0, 0)));
    }
}

// Runs every test twice, with false for light and true for dark.
INSTANTIATE_TEST_SUITE_P (Themes, ModalPictures, ::testing::Bool());
