/*
 * Fills a text blob builder run by run as SkShaper reports them, tracking the pen and the largest
 * cap height. `runBuffer` hands out builder storage and `commitRunBuffer` finishes that same run,
 * so runs must come strictly one at a time.
 */
#include "ui/KRTSkTextBlobBuilderRunHandler.h"

#include <algorithm>
#include <climits>
#include <cstring>

void KRTSkTextBlobBuilderRunHandler::beginLine()
{
    pen_ = {0, 0};
    maxCapHeight_ = 0;
}

void KRTSkTextBlobBuilderRunHandler::runInfo(const RunInfo& info)
{
    SkFontMetrics metrics;
    info.fFont.getMetrics(&metrics);
    maxCapHeight_ = std::max(maxCapHeight_, metrics.fCapHeight);
}

SkShaper::RunHandler::Buffer KRTSkTextBlobBuilderRunHandler::runBuffer(const RunInfo& info)
{
    const int glyphs = int(std::min<size_t>(info.glyphCount, INT_MAX));
    const int bytes = int(std::min<size_t>(info.utf8Range.size(), INT_MAX));
    const auto& run = builder_.allocRunTextPos(info.fFont, glyphs, bytes);
    if (run.utf8text && text_) std::memcpy(run.utf8text, text_ + info.utf8Range.begin(), size_t(bytes));
    clusters_ = run.clusters;
    glyphCount_ = glyphs;
    clusterOffset_ = info.utf8Range.begin();
    return {run.glyphs, run.points(), nullptr, run.clusters, pen_};
}

void KRTSkTextBlobBuilderRunHandler::commitRunBuffer(const RunInfo& info)
{
    // Clusters arrive as byte offsets into the whole text; subtracting the run's start makes them
    // index the run's own copied bytes.
    for (int i = 0; clusters_ && i < glyphCount_; ++i) clusters_[i] -= uint32_t(clusterOffset_);
    pen_.fX += info.fAdvance.fX;
    pen_.fY += info.fAdvance.fY;
}
