/*
 * Implements SkShaper by turning every run iterator into a precomputed list of (end byte, value)
 * pairs. shape collects the boundaries of all four iterators and cuts the text into segments where
 * font, bidi level, script and language are all constant. It reorders the segments visually by
 * level and shapes each with one HarfBuzz call. It then drives the RunHandler in order: beginLine,
 * runInfo for every segment, commitRunInfo, runBuffer and commitRunBuffer per segment, and
 * commitLine. Font runs come from per-code-point fallback through the font manager; the language
 * is read once from the process locale.
 */
#include "modules/skshaper/include/SkShaper.h"

#include "text/Face.h"
#include "text/Shaping.h"

#include <algorithm>
#include <locale>

namespace
{
// A run iterator over precomputed runs: (end byte, value) pairs.
template <typename Base, typename Value>
class ListIterator : public Base
{
public:
    // Moves to the next run. Before the first consume current_ is 0, so value() already reads the
    // first run.
    void consume() override
    {
        if (next_ < runs_.size()) current_ = next_++;
    }
    // The end byte is exclusive; an empty list reports 0.
    size_t endOfCurrentRun() const override { return runs_.empty() ? 0 : runs_[current_].first; }
    // True once every run has been consumed, so walk sees each run exactly once.
    bool atEnd() const override { return next_ >= runs_.size(); }

protected:
    const Value& value() const { return runs_[current_].second; }
    // Adds the bytes up to `end` with `v`, merging with an equal last run.
    void add(size_t end, const Value& v, bool same)
    {
        // When same is set, the last run's end is extended instead of a new entry being added.
        if (!runs_.empty() && same) runs_.back().first = end;
        else runs_.emplace_back(end, v);
    }
    std::vector<std::pair<size_t, Value>> runs_;
    size_t current_ = 0;
    size_t next_ = 0;
};

class BiDiIterator final : public ListIterator<SkShaper::BiDiRunIterator, uint8_t>
{
public:
    BiDiIterator(const char* text, size_t length, uint8_t level)
    {
        const std::vector<uint8_t> levels = sk_text::bidiLevels(text, length, level);
        // One step per byte, merging equal levels: levels 0,0,1 give runs (2,0) and (3,1).
        for (size_t b = 0; b < length; ++b) add(b + 1, levels[b], !runs_.empty() && runs_.back().second == levels[b]);
    }
    uint8_t currentLevel() const override { return value(); }
};

class ScriptIterator final : public ListIterator<SkShaper::ScriptRunIterator, SkFourByteTag>
{
public:
    ScriptIterator(const char* text, size_t length, SkFourByteTag fallback)
    {
        const std::vector<hb_script_t> s = sk_text::scripts(text, length, hb_script_t(fallback));
        for (size_t b = 0; b < length; ++b)
            add(b + 1, SkFourByteTag(s[b]), !runs_.empty() && runs_.back().second == SkFourByteTag(s[b]));
    }
    SkFourByteTag currentScript() const override { return value(); }
};

class LanguageIterator final : public ListIterator<SkShaper::LanguageRunIterator, std::string>
{
public:
    LanguageIterator(size_t length, std::string language)
    {
        // The whole text is one run; empty text gives no runs.
        if (length) add(length, language, false);
    }
    const char* currentLanguage() const override { return value().c_str(); }
};

class FontIterator final : public ListIterator<SkShaper::FontRunIterator, SkFont>
{
public:
    FontIterator(const char* text, size_t length, const SkFont& font, const sk_sp<SkFontMgr>& manager,
                 const char* requestName, SkFontStyle style, const char* language)
    {
        const SkTypeface* primary = font.getTypefaceOrDefault();
        SkFont current = font;
        for (size_t i = 0; i < length;)
        {
            const SkUnichar u = sk_text::nextUtf8(text, length, &i);
            const SkTypeface* in = current.getTypefaceOrDefault();
            // The current font is kept when it has the glyph, or when the character is a mark or
            // joiner. Otherwise the primary font is preferred, then the manager's fallback for the
            // requested family, style and language. When neither has the glyph, the current font
            // stays.
            if (!isJoiner(u) && !(in && in->unicharToGlyph(u)))
            {
                if (primary && primary->unicharToGlyph(u)) current = font;
                else if (manager)
                {
                    const char* langs[] = {language};
                    if (auto t = manager->matchFamilyStyleCharacter(requestName, style, langs, language ? 1 : 0, u))
                    {
                        // A copy of the requested font keeps its size and other settings; only the
                        // typeface is swapped.
                        current = font;
                        current.setTypeface(std::move(t));
                    }
                }
            }
            // Runs merge while the typeface pointer is the same, so a null typeface and an
            // explicit one count as different.
            add(i, current, !runs_.empty() && runs_.back().second.getTypeface() == current.getTypeface());
        }
    }
    const SkFont& currentFont() const override { return value(); }

private:
    // Marks and joiners stay with the run they follow.
    static bool isJoiner(SkUnichar u)
    {
        // ZWNJ, ZWJ, combining diacritical marks U+0300–U+036F and variation selectors
        // U+FE00–U+FE0F.
        return u == 0x200C || u == 0x200D || (u >= 0x0300 && u < 0x0370) || (u >= 0xFE00 && u <= 0xFE0F);
    }
};

std::string stdLanguage()
{
    // std::locale("") reads the environment and can throw when the setting names no usable locale.
    std::string name = std::locale("").name();
    // The C, POSIX and unnamed locales carry no language, so "en" is used.
    if (name.empty() || name == "C" || name == "POSIX" || name == "*") return "en";
    // "de_DE.UTF-8" becomes "de_DE" and then "de-DE".
    name = name.substr(0, name.find_first_of(".@"));
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

class HarfBuzzShaper final : public SkShaper
{
};

// Calls `record` with the end of each run of the iterator.
template <typename It, typename F>
void walk(It& it, F&& record)
{
    // consume comes before reading the end, so each recorded end belongs to the run just entered.
    while (!it.atEnd())
    {
        it.consume();
        record(it.endOfCurrentRun());
    }
}
} // namespace

// The font manager argument is not used here; fallback fonts come through the FontRunIterator
// instead.
std::unique_ptr<SkShaper> SkShaper::Make(sk_sp<SkFontMgr>) { return std::make_unique<HarfBuzzShaper>(); }

void SkShaper::PurgeCaches() {}

std::unique_ptr<SkShaper::BiDiRunIterator> SkShaper::MakeBiDiRunIterator(const char* utf8, size_t utf8Bytes,
                                                                         uint8_t bidiLevel)
{
    // Null text is treated as empty.
    return std::make_unique<BiDiIterator>(utf8, utf8 ? utf8Bytes : 0, bidiLevel);
}

std::unique_ptr<SkShaper::LanguageRunIterator> SkShaper::MakeStdLanguageRunIterator(const char*, size_t utf8Bytes)
{
    // Read once: making locales is slow and the C library's locale objects
    // are not meant to be made and freed by several threads at once.
    static const std::string language = [] {
        try
        {
            return stdLanguage();
        }
        catch (const std::exception&)
        {
            return std::string("en");  // an unusable locale setting
        }
    }();
    // Only the length is used; the text itself is not read.
    return std::make_unique<LanguageIterator>(utf8Bytes, language);
}

std::unique_ptr<SkShaper::ScriptRunIterator> SkShaper::MakeScriptRunIterator(const char* utf8, size_t utf8Bytes,
                                                                             SkFourByteTag script)
{
    return std::make_unique<ScriptIterator>(utf8, utf8 ? utf8Bytes : 0, script);
}

std::unique_ptr<SkShaper::FontRunIterator> SkShaper::MakeFontMgrRunIterator(
    const char* utf8, size_t utf8Bytes, const SkFont& font, sk_sp<SkFontMgr> fallback, const char* requestName,
    SkFontStyle requestStyle, const LanguageRunIterator* lang)
{
    // Our language iterator holds one run for the whole text, readable
    // before the first consume.
    const char* language = lang && utf8 && utf8Bytes ? lang->currentLanguage() : nullptr;
    return std::make_unique<FontIterator>(utf8, utf8 ? utf8Bytes : 0, font, fallback, requestName, requestStyle,
                                          language);
}

void SkShaper::shape(const char* utf8, size_t utf8Bytes, FontRunIterator& font, BiDiRunIterator& bidi,
                     ScriptRunIterator& script, LanguageRunIterator& language, const Feature* features,
                     size_t featuresSize, SkScalar, RunHandler* handler) const
{
    if (!handler) return;
    // Null text is treated as empty, so no segments are shaped but the handler still gets an empty
    // line.
    if (!utf8) utf8Bytes = 0;
    struct Segment
    {
        size_t start, end;
        SkFont font;
        uint8_t level;
        SkFourByteTag script;
        std::string language;
    };
    // Every iterator's boundaries, then the segments between any two.
    std::vector<size_t> ends;
    std::vector<std::pair<size_t, SkFont>> fonts;
    std::vector<std::pair<size_t, uint8_t>> levels;
    std::vector<std::pair<size_t, SkFourByteTag>> scriptRuns;
    std::vector<std::pair<size_t, std::string>> languages;
    // Each iterator is drained once. Its run ends are recorded with their values, and all ends are
    // pooled.
    walk(font, [&](size_t e) { fonts.emplace_back(e, font.currentFont()); ends.push_back(e); });
    walk(bidi, [&](size_t e) { levels.emplace_back(e, bidi.currentLevel()); ends.push_back(e); });
    walk(script, [&](size_t e) { scriptRuns.emplace_back(e, script.currentScript()); ends.push_back(e); });
    walk(language, [&](size_t e) { languages.emplace_back(e, language.currentLanguage()); ends.push_back(e); });
    // Sorted and deduplicated, the pooled ends are the segment boundaries.
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());

    // Returns the value of the first run whose end lies past byte, that is, the run containing it;
    // the fallback applies beyond every run.
    auto at = [](const auto& runs, size_t byte, auto fallback) {
        for (const auto& r : runs)
            if (byte < r.first) return r.second;
        return fallback;
    };
    std::vector<Segment> segments;
    size_t start = 0;
    for (size_t e : ends)
    {
        // Duplicate ends and ends past the text are skipped. Font ends {5,10} and bidi ends {3,10}
        // give segments [0,3), [3,5) and [5,10).
        if (e <= start || e > utf8Bytes) continue;
        Segment s{start, e, at(fonts, start, SkFont()), at(levels, start, uint8_t(0)),
                  at(scriptRuns, start, SkFourByteTag(HB_SCRIPT_COMMON)), at(languages, start, std::string("en"))};
        segments.push_back(std::move(s));
        start = e;
    }

    // Segments are reordered into drawing order by their bidi levels, the same way runs of one
    // level are.
    std::vector<uint8_t> levelOf;
    for (const auto& s : segments) levelOf.push_back(s.level);
    std::vector<Segment> visual;
    for (size_t i : sk_text::visualOrder(levelOf)) visual.push_back(std::move(segments[i]));
    segments = std::move(visual);

    std::vector<hb_feature_t> hbFeatures;
    for (size_t i = 0; features && i < featuresSize; ++i)
    {
        const Feature& f = features[i];
        // Feature ranges are clamped to HarfBuzz's global end, so a range open to the end of the
        // text stays open.
        hbFeatures.push_back({f.tag, f.value, unsigned(std::min<size_t>(f.start, HB_FEATURE_GLOBAL_END)),
                              unsigned(std::min<size_t>(f.end, HB_FEATURE_GLOBAL_END))});
    }

    std::vector<std::vector<sk_text::ShapedGlyph>> shaped(segments.size());
    std::vector<RunHandler::RunInfo> infos;
    for (size_t k = 0; k < segments.size(); ++k)
    {
        const Segment& s = segments[k];
        // An odd level shapes right to left, and those glyphs come out already reversed.
        sk_text::shapeRange(s.font, utf8, utf8Bytes, s.start, s.end, s.level & 1, hb_script_t(s.script),
                            s.language.c_str(), hbFeatures, &shaped[k]);
        SkVector advance{0, 0};
        for (const auto& g : shaped[k])
        {
            advance.fX += g.advanceX;
            advance.fY += g.advanceY;
        }
        // RunInfo carries the font, level, total advance, glyph count and byte range, so the
        // handler can size buffers before any glyph is written.
        infos.push_back({s.font, s.level, advance, shaped[k].size(), {s.start, s.end - s.start}});
    }

    handler->beginLine();
    for (const auto& info : infos) handler->runInfo(info);
    handler->commitRunInfo();
    for (size_t k = 0; k < segments.size(); ++k)
    {
        // The handler supplies the buffer; any of its arrays may be null, and each is written only
        // when present.
        const RunHandler::Buffer buffer = handler->runBuffer(infos[k]);
        float x = 0, y = 0;
        for (size_t g = 0; g < shaped[k].size(); ++g)
        {
            const auto& glyph = shaped[k][g];
            if (buffer.glyphs) buffer.glyphs[g] = glyph.glyph;
            // With an offsets array, positions are bare pen positions and offsets stay separate.
            // Without one, offsets are folded into the positions.
            if (buffer.offsets)
            {
                buffer.offsets[g] = {glyph.offsetX, glyph.offsetY};
                if (buffer.positions) buffer.positions[g] = {buffer.point.fX + x, buffer.point.fY + y};
            }
            else if (buffer.positions)
                buffer.positions[g] = {buffer.point.fX + x + glyph.offsetX, buffer.point.fY + y + glyph.offsetY};
            // Clusters are byte offsets into the whole text, as shapeRange produces them.
            if (buffer.clusters) buffer.clusters[g] = glyph.cluster;
            // The pen advances relative to buffer.point and starts again at zero for each segment.
            x += glyph.advanceX;
            y += glyph.advanceY;
        }
        handler->commitRunBuffer(infos[k]);
    }
    handler->commitLine();
}
