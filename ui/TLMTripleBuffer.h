#pragma once

#include "TLMDataMover.h"

/**
 * The hand-over of whole frame descriptions from the editor's timer (message
 * thread) to its render callback: the same three-slot exchange as the
 * painters' data movers; the render thread reads the newest description, or
 * the previous one again when nothing new arrived.
 */
template <typename T>
using TLMTripleBuffer = TLMDataMover<T>;
