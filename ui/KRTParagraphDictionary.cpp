/*
 * Returns the cached paragraph or makes one, first evicting the oldest key at capacity. A capacity
 * of 0 still keeps one entry.
 */
#include "ui/KRTParagraphDictionary.h"

KRTParagraph& KRTParagraphDictionary::getGrafForString(const std::string& text, KRTTextStyle style)
{
    Key key{text, style};
    auto found = grafs.find(key);
    if (found != grafs.end()) return found->second;
    if (!order.empty() && order.size() >= capacity)
    {
        grafs.erase(order.front());
        order.pop_front();
    }
    KRTParagraph& graf = grafs[key];
    order.push_back(key);
    graf.reset(false);
    graf.append(text, style);
    graf.layout(300);
    return graf;
}
