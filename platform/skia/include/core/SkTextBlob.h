#pragma once
// Positioned glyphs ready to draw.

#include "include/core/SkFont.h"
#include "include/core/SkPoint.h"
#include "include/core/SkRect.h"
#include "include/core/SkRefCnt.h"

#include <memory>
#include <vector>

/// Immutable runs of glyphs, each with its font, glyph positions and,
/// optionally, the UTF-8 text and the clusters (byte offsets into the run's
/// text) the glyphs came from. Shareable across threads.
class SkTextBlob : public SkRefCnt
{
public:
    struct RunRecord
    {
        SkFont font;
        std::vector<SkGlyphID> glyphs;
        std::vector<SkPoint> positions;
        std::vector<char> text;
        std::vector<uint32_t> clusters;
    };

    /// Conservative bounds of all glyphs, relative to the blob origin.
    const SkRect& bounds() const { return bounds_; }
    /// Unshaped text (one glyph per code point) at the font's advances;
    /// null for empty text.
    static sk_sp<SkTextBlob> MakeFromText(const void* text, size_t byteLength, const SkFont& font,
                                          SkTextEncoding encoding = SkTextEncoding::kUTF8);

    /// Walks the runs of a blob (which must outlive the iterator).
    class Iter
    {
    public:
        struct Run
        {
            SkTypeface* fTypeface;
            int fGlyphCount;
            const SkGlyphID* fGlyphIndices;
        };
        struct ExperimentalRun
        {
            SkFont font;
            int count;
            const SkGlyphID* glyphs;
            const SkPoint* positions;
        };
        explicit Iter(const SkTextBlob& blob) : blob_(blob) {}
        bool next(Run* run);
        bool experimentalNext(ExperimentalRun* run);

    private:
        const SkTextBlob& blob_;
        size_t index_ = 0;
    };

    /// Stand-in internals: the runs.
    const std::vector<std::unique_ptr<RunRecord>>& runs() const { return runs_; }

private:
    friend class SkTextBlobBuilder;
    SkTextBlob() = default;
    std::vector<std::unique_ptr<RunRecord>> runs_;
    SkRect bounds_ = SkRect::MakeEmpty();
};

/// Collects runs for a text blob. The buffers handed out stay valid until
/// make(); make() hands the runs over and leaves the builder empty.
class SkTextBlobBuilder
{
public:
    struct RunBuffer
    {
        SkGlyphID* glyphs;
        SkScalar* pos;
        char* utf8text;
        uint32_t* clusters;
        SkPoint* points() const { return reinterpret_cast<SkPoint*>(pos); }
    };

    SkTextBlobBuilder();
    ~SkTextBlobBuilder();
    /// A run of `count` glyphs with x, y positions, `textByteCount` bytes of
    /// UTF-8 text and one cluster per glyph. Negative counts count as 0.
    const RunBuffer& allocRunTextPos(const SkFont& font, int count, int textByteCount,
                                     const SkRect* bounds = nullptr);
    /// A run of `count` glyphs with x, y positions.
    const RunBuffer& allocRunPos(const SkFont& font, int count, const SkRect* bounds = nullptr)
    {
        return allocRunTextPos(font, count, 0, bounds);
    }
    /// The blob of the runs so far; null when there are no glyphs.
    sk_sp<SkTextBlob> make();

private:
    std::unique_ptr<SkTextBlob> blob_;
    RunBuffer buffer_{};
};
