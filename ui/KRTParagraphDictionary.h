#pragma once
// A small first-in, first-out cache of laid-out paragraphs keyed by text
// and style (the look-and-feel keeps one for tooltips and one for menus).

#include "ui/KRTParagraph.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>

/// Keeps at most `capacity` paragraphs; a new key evicts the oldest
/// insertion (a hit does not refresh a key). Message thread only, no lock.
class KRTParagraphDictionary
{
public:
    using Key = std::pair<std::string, KRTTextStyle>;

    explicit KRTParagraphDictionary(uint32_t capacity) : capacity(capacity) {}

    /// The paragraph of `text` in `style`, laid out at width 300 when it was
    /// made. The reference stays valid until `capacity` further new keys
    /// have been requested. Allocates on a miss.
    KRTParagraph& getGrafForString(const std::string& text, KRTTextStyle style);

    uint32_t capacity;
    std::deque<Key> order;
    std::map<Key, KRTParagraph> grafs;
};
