#pragma once

#include <juce_core/juce_core.h>

class KRTAudioProcessor;

/**
 * The block of bytes in which the host keeps the plug-in with its project:
 * the framework's binary XML form (magic 0x21324356, the length of the text,
 * the UTF-8 text, a 0 byte) of a "MYPLUGINSETTINGS" element with the 40
 * normalised parameter values as attributes "_0" to "_39" and a copy of the
 * "PluginState" element as its only child.
 *
 * The host calls both operations on a thread of its choosing; they read and
 * set the parameters' atomic values and the plug-in state's published
 * element, and take no lock of their own. Both allocate.
 */
namespace KRTSavedState
{
/** Longest XML text a block may carry; a saved state is under 2 KB. */
constexpr int maxTextBytes = 1 << 20;

/** Most tags ('<') a block's text may hold: every element needs one, so this
    bounds the parser's nesting depth. A saved state has four. */
constexpr int maxTags = 256;

/** Replaces `destination`'s content with the saved block of `processor`. */
void write (const KRTAudioProcessor& processor, juce::MemoryBlock& destination);

/**
 * Applies a saved block: the plug-in state from its "PluginState" child (when
 * it has one; a missing or empty "InstantiationVersion" reads "3.6.4"; text
 * inside it is dropped, which the framework could not write back), then
 * every parameter through the host, announcing each one. A parameter whose
 * attribute is missing, is no number or is infinite keeps its current value;
 * a value outside 0 to 1 is limited to it.
 *
 * A block that does not match changes nothing: too short, wrong magic, a
 * length of 0 or less, text that is not UTF-8, longer than maxTextBytes,
 * holding more than maxTags tags, a document type declaration (whose
 * entities the parser would expand) or a processing instruction after the
 * XML declaration (on which the parser can loop forever), not parsing as XML,
 * or a root with another name. A length beyond the data reads only the bytes present.
 */
void read (KRTAudioProcessor& processor, const void* data, int sizeInBytes);
} // namespace KRTSavedState
