#pragma once

// Stand-in for the editor's sketch host until the product display exists: it
// owns no display yet, so the display-reset message finds nothing to reset.
// Replace with the real sketch host.

#include "KRTTempoRecord.h"
#include "TLMSketch.h"

#include <memory>
#include <vector>

/** The product display: its drawable elements in draw order. */
class KRTSketchAbstract
{
public:
    std::vector<std::shared_ptr<TLMSketch>> sketches;
};

/** The editor's owner of the product display. Render thread. */
class KRTSketchPublic
{
public:
    /** Pushes the stored state (tempo among it) into the current display. */
    void initializeSketch() { ++initializeCount; }

    /** The current display; null before the first frame. */
    std::shared_ptr<KRTSketchAbstract> current;
    /** The tempo the display is told before its next frame. */
    KRTTempoRecord tempo;
    /** How often initializeSketch ran. */
    int initializeCount = 0;
};
