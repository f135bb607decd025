#pragma once
// Collects styled text for a paragraph.

#include "modules/skparagraph/include/FontCollection.h"
#include "modules/skparagraph/include/Paragraph.h"
#include "modules/skparagraph/include/ParagraphStyle.h"

#include <memory>
#include <string>
#include <vector>

namespace skia
{
namespace textlayout
{
/// Runs of UTF-8 text under a stack of text styles. Build() makes a
/// paragraph of everything added so far and keeps the runs, so a builder
/// can build again. One thread at a time.
class ParagraphBuilder
{
public:
    static std::unique_ptr<ParagraphBuilder> make(const ParagraphStyle& style, sk_sp<FontCollection> fonts);

    void pushStyle(const TextStyle& style);
    /// Pops one pushed style (the paragraph's own style stays).
    void pop();
    TextStyle peekStyle() const;
    /// Adds UTF-8 text in the current style; null adds nothing.
    void addText(const char* text);
    void addText(const char* text, size_t length);
    void addText(const std::u16string& text);
    std::unique_ptr<Paragraph> Build();

private:
    ParagraphBuilder(const ParagraphStyle& style, sk_sp<FontCollection> fonts);
    struct Run
    {
        size_t start, end;
        TextStyle style;
    };
    ParagraphStyle paragraphStyle_;
    sk_sp<FontCollection> fonts_;
    std::vector<TextStyle> stack_;
    std::string text_;
    std::vector<Run> runs_;
};
} // namespace textlayout
} // namespace skia
