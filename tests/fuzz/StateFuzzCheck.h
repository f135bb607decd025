#pragma once

#include "KRTAudioProcessor.h"

#include <cstddef>
#include <cstdint>
#include <string>

/**
 * Feeds one block of bytes to setStateInformation and checks the outcome:
 * the plug-in is either unchanged (its saved block is the same as before) or
 * in a valid state: every parameter finite, within 0 to 1 (up to rounding)
 * and on its step grid (hence within its range), the plug-in state element readable, and its saved block loading into
 * `checker` and saving back to the same bytes.
 *
 * Returns an empty text when the outcome is sound, else what is wrong.
 */
std::string checkStateBlob (KRTAudioProcessor& processor, KRTAudioProcessor& checker,
                            const std::uint8_t* data, std::size_t size);
