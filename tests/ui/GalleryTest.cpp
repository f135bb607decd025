// Runs ui-gallery into a fresh folder and looks at what it wrote: every
// picture has something drawn on its background, every light picture
// differs from its dark twin, the contact sheet exists, and a focused
// control shows its ring.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
bool blank (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y) != first)
                return false;
    return true;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (a.getWidth() * pa.pixelStride)) != 0)
            return false;
    return true;
}
} // namespace

TEST (GalleryTest, EveryPictureIsDrawnAndEveryThemeShows)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto folder = juce::File::createTempFile ("gallery");
    juce::ChildProcess gallery;
    ASSERT_TRUE (gallery.start (juce::StringArray { TLM_UI_GALLERY, folder.getFullPathName() }));
    const auto output = gallery.readAllProcessOutput();
    ASSERT_EQ (gallery.getExitCode(), 0u) << output;

    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*-light-*.png");
    EXPECT_GE (files.size(), 60);
    for (const auto& light : files)
    {
        const auto dark = light.getSiblingFile (light.getFileName().replace ("-light-", "-dark-"));
        const auto lightImage = juce::ImageFileFormat::loadFrom (light);
        const auto darkImage = juce::ImageFileFormat::loadFrom (dark);
        ASSERT_TRUE (lightImage.isValid() && darkImage.isValid()) << light.getFileName();
        EXPECT_FALSE (blank (lightImage)) << light.getFileName();
        EXPECT_FALSE (blank (darkImage)) << dark.getFileName();
        EXPECT_FALSE (samePixels (lightImage, darkImage)) << light.getFileName();
    }
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (folder.getChildFile ("contact-sheet.png")).isValid());

    // The ring of the keyboard focus shows: a focused control looks unlike
    // the same control in each of its other states, in both themes and at
    // both scales, and every control kind that takes the focus has one.
    const auto focused = folder.findChildFiles (juce::File::findFiles, false, "*-focused-*.png");
    EXPECT_EQ (focused.size(), 4 * 17);
    for (const auto& file : focused)
    {
        const auto name = file.getFileName();
        const auto control = name.upToFirstOccurrenceOf ("-focused-", false, false);
        const auto themeAndScale = name.fromFirstOccurrenceOf ("-focused", false, false);
        const auto image = juce::ImageFileFormat::loadFrom (file);
        int others = 0;
        for (const auto& other : folder.findChildFiles (juce::File::findFiles, false, control + "-*" + themeAndScale))
            if (other != file && ! other.getFileName().contains ("-menu-"))
            {
                ++others;
                EXPECT_FALSE (samePixels (image, juce::ImageFileFormat::loadFrom (other))) << name << " " << other.getFileName();
            }
        EXPECT_GE (others, 2) << name;
    }
    folder.deleteRecursively();
}
