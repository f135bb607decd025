#pragma once
// The shaper's run handler that fills one text blob for a shaped line.

#include "include/core/SkTextBlob.h"
#include "modules/skshaper/include/SkShaper.h"

/// Receives the shaper's runs and writes glyphs, positions, the runs' UTF-8
/// text and run-relative clusters straight into a text blob builder.
/// Every line starts again at (0, 0) with its baseline at y = 0 (callers
/// shape single lines). One per shaping call; allocates in the builder.
class KRTSkTextBlobBuilderRunHandler : public SkShaper::RunHandler
{
public:
    /// `utf8Text` is the text being shaped and must outlive the handler.
    explicit KRTSkTextBlobBuilderRunHandler(const char* utf8Text) : text_(utf8Text) {}

    void beginLine() override;
    void runInfo(const RunInfo& info) override;
    void commitRunInfo() override {}
    Buffer runBuffer(const RunInfo& info) override;
    void commitRunBuffer(const RunInfo& info) override;
    void commitLine() override {}

    /// The blob of the runs (null when nothing was shaped); empties the builder.
    sk_sp<SkTextBlob> makeBlob() { return builder_.make(); }
    /// Largest cap height of the runs' fonts, canvas units.
    float maxCapHeight() const { return maxCapHeight_; }
    /// Pen position after the last run.
    SkPoint endPoint() const { return pen_; }

private:
    SkTextBlobBuilder builder_;
    const char* text_;
    uint32_t* clusters_ = nullptr;
    size_t clusterOffset_ = 0;
    int glyphCount_ = 0;
    float maxCapHeight_ = 0;
    SkPoint pen_{0, 0};
};
