#pragma once
// Text shaping: UTF-8 text to positioned glyphs, split into runs by
// direction, script, language and font.

#include "include/core/SkFont.h"
#include "include/core/SkFontMgr.h"
#include "include/core/SkPoint.h"
#include "include/core/SkTypes.h"

#include <memory>
#include <string>
#include <vector>

/// Shapes one line of text with HarfBuzz. Runs break where the direction
/// (FriBiDi), the script, the language or the font changes; runs are
/// reported in visual order, left to right. Lines are not broken: the whole
/// text is one line whatever the width. Allocates; one shaper per call site,
/// any thread (the typefaces it reads are shared safely).
class SkShaper
{
public:
    /// Iterates over runs of some property of the text's bytes.
    class RunIterator
    {
    public:
        virtual ~RunIterator() = default;
        /// Moves to the next run.
        virtual void consume() = 0;
        /// Byte offset just after the current run.
        virtual size_t endOfCurrentRun() const = 0;
        virtual bool atEnd() const = 0;
    };
    class FontRunIterator : public RunIterator
    {
    public:
        virtual const SkFont& currentFont() const = 0;
    };
    class BiDiRunIterator : public RunIterator
    {
    public:
        /// Embedding level; odd is right to left.
        virtual uint8_t currentLevel() const = 0;
    };
    class ScriptRunIterator : public RunIterator
    {
    public:
        virtual SkFourByteTag currentScript() const = 0;
    };
    class LanguageRunIterator : public RunIterator
    {
    public:
        /// BCP 47 language tag.
        virtual const char* currentLanguage() const = 0;
    };

    /// An OpenType feature over bytes [start, end) of the text.
    struct Feature
    {
        SkFourByteTag tag;
        uint32_t value;
        size_t start;
        size_t end;
    };

    /// Receives the shaped runs of each line.
    class RunHandler
    {
    public:
        virtual ~RunHandler() = default;
        struct Range
        {
            constexpr Range() = default;
            constexpr Range(size_t start, size_t size) : fStart(start), fSize(size) {}
            size_t begin() const { return fStart; }
            size_t end() const { return fStart + fSize; }
            size_t size() const { return fSize; }
            size_t fStart = 0;
            size_t fSize = 0;
        };
        struct RunInfo
        {
            const SkFont& fFont;
            uint8_t fBidiLevel;
            SkVector fAdvance;
            size_t glyphCount;
            Range utf8Range;
        };
        /// Where the handler wants the run's glyphs, positions (relative to
        /// `point`), optional offsets and clusters (may be null).
        struct Buffer
        {
            SkGlyphID* glyphs;
            SkPoint* positions;
            SkPoint* offsets;
            uint32_t* clusters;
            SkPoint point;
        };
        virtual void beginLine() = 0;
        virtual void runInfo(const RunInfo&) = 0;
        virtual void commitRunInfo() = 0;
        virtual Buffer runBuffer(const RunInfo&) = 0;
        virtual void commitRunBuffer(const RunInfo&) = 0;
        virtual void commitLine() = 0;
    };

    /// A shaper; `fontmgr` is not used (fallback fonts come from the font
    /// run iterator).
    static std::unique_ptr<SkShaper> Make(sk_sp<SkFontMgr> fontmgr = nullptr);
    /// Drops cached shaping state (none is kept between calls here).
    static void PurgeCaches();

    /// Null only when out of memory.
    static std::unique_ptr<BiDiRunIterator> MakeBiDiRunIterator(const char* utf8, size_t utf8Bytes, uint8_t bidiLevel);
    /// The language of the standard library's current locale (or "en").
    static std::unique_ptr<LanguageRunIterator> MakeStdLanguageRunIterator(const char* utf8, size_t utf8Bytes);
    /// Script runs; common characters join their neighbours' script, a text
    /// with none uses `script`.
    static std::unique_ptr<ScriptRunIterator> MakeScriptRunIterator(const char* utf8, size_t utf8Bytes,
                                                                    SkFourByteTag script);
    /// Runs of `font`, switching to a font of `fallback` (asked for
    /// `requestName` and `requestStyle` and the language of `lang`) for
    /// characters the font lacks; characters no font has stay in `font`.
    static std::unique_ptr<FontRunIterator> MakeFontMgrRunIterator(const char* utf8, size_t utf8Bytes,
                                                                   const SkFont& font, sk_sp<SkFontMgr> fallback,
                                                                   const char* requestName, SkFontStyle requestStyle,
                                                                   const LanguageRunIterator* lang);

    virtual ~SkShaper() = default;
    /// Shapes the text as one line and reports it to `handler`. `width` is
    /// accepted and not used.
    virtual void shape(const char* utf8, size_t utf8Bytes, FontRunIterator& font, BiDiRunIterator& bidi,
                       ScriptRunIterator& script, LanguageRunIterator& language, const Feature* features,
                       size_t featuresSize, SkScalar width, RunHandler* handler) const;
};
