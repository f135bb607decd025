#pragma once
// Pictures of what a test drew: written as PNG files into the folder named
// by the environment variable TLM_UI_PICTURES (nothing is written when it is
// unset), so that a person can look at them; plus two plain comparisons.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

class UiPictures
{
public:
    /** Pictures go to <TLM_UI_PICTURES>/<subfolder>. */
    explicit UiPictures (const juce::String& subfolder)
    {
        if (const char* root = std::getenv ("TLM_UI_PICTURES"))
        {
            folder = juce::File (juce::String (root)).getChildFile (subfolder);
            folder.createDirectory();
        }
    }

    void write (const juce::String& name, const juce::Image& image) const
    {
        if (folder == juce::File())
            return;
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    /** True when some pixel of `image` is not `colour`. */
    static bool differsFrom (const juce::Image& image, juce::Colour colour)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != colour)
                    return true;
        return false;
    }

    /** True when both images have the same size and pixels. */
    static bool same (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

private:
    juce::File folder;
};
