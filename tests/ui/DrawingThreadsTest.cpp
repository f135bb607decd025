// The drawing document read from two threads while the first non-English
// reader merges the translations overlay.
#include "QZDrawingData.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace
{
using json = nlohmann::json;

// Builds a one-item drawing list whose only distinguishing feature is its default-mode fill
// colour, so a reader can tell which document served it by the colour alone.
json named (std::uint32_t colour)
{
    return json::array ({ { { "default", { { "fill", { "f", colour } } } },
                            { "sk_pts", { { 0, 0 }, { 4, 0 }, { 4, 4 } } },
                            { "sk_verbs", { 0, 1, 1, 5 } } } });
}

// Anything but exactly one item yields 0, which matches neither expected colour, so an empty or
// half-built composite is counted as wrong.
SkColor colourOf (const KRTDrawableComposite& c) { return c.items.size() == 1 ? c.items[0].fillColour : 0; }
} // namespace

TEST(DrawingThreads, ReadersSeeEitherWholeDocumentWhileTheOverlayIsMerged)
{
    const auto root = std::filesystem::temp_directory_path() / "tlm-drawing-threads";
    std::filesystem::remove_all (root);
    std::filesystem::create_directories (root / "Tallowmere" / "v3.9.4");
    // Set before the overlay path is asked for, so overlayFile() resolves inside the temporary
    // tree created just above.
    setenv ("XDG_DATA_HOME", root.c_str(), 1);
    const json overlay = { { "param-string-translations", { { "3", { { "0", { { "ko", named (0xFF0000AAu) } } } } } } } };
    {
        juce::MemoryOutputStream out;
        {
            // The compressor is destroyed on leaving this scope, which finishes the GZIP stream
            // before its bytes are written to the file.
            juce::GZIPCompressorOutputStream zipped (out, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
            const auto text = overlay.dump();
            zipped.write (text.data(), text.size());
        }
        juce::File (QZDrawingJSON::overlayFile()).replaceWithData (out.getData(), out.getDataSize());
    }

    QZDrawingData data;
    // The stored document holds only the English name for parameter 3, value 0, so a Korean lookup
    // can succeed only after the overlay has been merged in.
    data.drawingJSON().store (std::make_shared<const json> (
        json { { "param-string-translations", { { "3", { { "0", { { "en", named (0xFF0000EEu) } } } } } } } }));

    std::atomic<bool> go { false };
    std::atomic<int> wrong { 0 };
    auto reader = [&] (KRTLanguage::Language language) {
        // All three threads spin here until released together, so their first lookups overlap the
        // merge.
        while (! go.load()) {}
        for (int i = 0; i < 200; ++i)
        {
            const auto colour = colourOf (data.StringTranslationComposite (3, 0, language, KRTUserPrefs::DarkMode::Off));
            // Korean readers return only after the merge; English readers may
            // see either document, never a broken one.
            const bool ok = language == KRTLanguage::Korean ? colour == 0xFF0000AAu
                                                            : colour == 0xFF0000EEu;
            wrong += ok ? 0 : 1;
        }
    };
    // Two Korean readers, so two threads can both be first to need the merge.
    std::thread a (reader, KRTLanguage::Korean), b (reader, KRTLanguage::English), c (reader, KRTLanguage::Korean);
    go = true;
    a.join();
    b.join();
    c.join();
    EXPECT_EQ (wrong.load(), 0);
    std::filesystem::remove_all (root);
}
