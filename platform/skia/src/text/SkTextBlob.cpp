/*
 * Builds text blobs from runs of glyphs and reads them back. The builder makes its blob at the
 * first run it allocates. Each allocation appends a record that owns glyph, position, cluster and
 * text arrays, and hands out pointers into them for the caller to fill. make() takes the blob
 * away, leaving the builder empty, and computes bounds; Iter yields the runs in the order they
 * were added.
 */
#include "include/core/SkTextBlob.h"

#include "text/Face.h"

#include <algorithm>

bool SkTextBlob::Iter::next(Run* run)
{
    if (index_ >= blob_.runs_.size()) return false;
    // Returns each run once, in order; false after the last.
    const RunRecord& r = *blob_.runs_[index_++];
    *run = {r.font.getTypeface(), int(r.glyphs.size()), r.glyphs.data()};
    return true;
}

bool SkTextBlob::Iter::experimentalNext(ExperimentalRun* run)
{
    if (index_ >= blob_.runs_.size()) return false;
    const RunRecord& r = *blob_.runs_[index_++];
    *run = {r.font, int(r.glyphs.size()), r.glyphs.data(), r.positions.data()};
    return true;
}

sk_sp<SkTextBlob> SkTextBlob::MakeFromText(const void* text, size_t byteLength, const SkFont& font,
                                           SkTextEncoding encoding)
{
    // A null output only counts the glyphs; the second call fills the run's array.
    const int count = font.textToGlyphs(text, byteLength, encoding, nullptr, 0);
    SkTextBlobBuilder builder;
    const auto& run = builder.allocRunPos(font, count);
    font.textToGlyphs(text, byteLength, encoding, run.glyphs, count);
    std::vector<SkScalar> widths(size_t(std::max(count, 0)));
    font.getWidths(run.glyphs, count, widths.data());
    // Glyphs follow each other along the baseline: widths 5, 6 and 7 give x = 0, 5 and 11.
    SkScalar x = 0;
    for (int i = 0; i < count; ++i)
    {
        run.points()[i] = {x, 0};
        x += widths[size_t(i)];
    }
    return builder.make();
}

SkTextBlobBuilder::SkTextBlobBuilder() = default;
SkTextBlobBuilder::~SkTextBlobBuilder() = default;

const SkTextBlobBuilder::RunBuffer& SkTextBlobBuilder::allocRunTextPos(const SkFont& font, int count,
                                                                       int textByteCount, const SkRect*)
{
    if (!blob_) blob_.reset(new SkTextBlob());
    auto run = std::make_unique<SkTextBlob::RunRecord>();
    run->font = font;
    const size_t n = size_t(std::max(count, 0));
    run->glyphs.assign(n, 0);
    run->positions.assign(n, SkPoint{});
    run->clusters.assign(textByteCount > 0 ? n : 0, 0);
    run->text.assign(size_t(std::max(textByteCount, 0)), 0);
    // The reference returned is the builder's one buffer_: the next allocation repoints it and
    // make() clears it.
    buffer_ = {run->glyphs.data(), n ? &run->positions[0].fX : nullptr, run->text.empty() ? nullptr : run->text.data(),
               run->clusters.empty() ? nullptr : run->clusters.data()};
    blob_->runs_.push_back(std::move(run));
    return buffer_;
}

sk_sp<SkTextBlob> SkTextBlobBuilder::make()
{
    std::unique_ptr<SkTextBlob> blob = std::move(blob_);
    buffer_ = {};
    if (!blob) return nullptr;
    bool any = false;
    for (const auto& run : blob->runs_)
    {
        // Empty runs add nothing to the bounds.
        if (run->glyphs.empty()) continue;
        SkFontMetrics m;
        run->font.getMetrics(&m);
        const float size = run->font.getSize();
        for (const SkPoint& p : run->positions)
        {
            // Conservative: an em box around each glyph origin.
            const SkRect r = SkRect::MakeLTRB(p.fX - size, p.fY + m.fTop - size * 0.25f, p.fX + 2 * size,
                                              p.fY + m.fBottom + size * 0.25f);
            if (!any) blob->bounds_ = r;
            else blob->bounds_.join(r);
            any = true;
        }
    }
    // A blob with no glyph in any run yields null and is destroyed.
    if (!any) return nullptr;
    return sk_sp<SkTextBlob>(blob.release());
}
