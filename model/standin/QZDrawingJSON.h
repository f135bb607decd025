#pragma once

// Stand-in for the process-wide drawing data until the UI toolkit exists: an
// empty shared resource with the lifetime the processor relies on. Replace
// this file with the real drawing data when it lands.

/** The drawing data shared by every instance, reached only through
    juce::SharedResourcePointer<QZDrawingJSON>: the first holder creates it, the
    release of the last holder destroys it. */
class QZDrawingJSON
{
public:
    QZDrawingJSON() = default;
    QZDrawingJSON (const QZDrawingJSON&) = delete;
    QZDrawingJSON& operator= (const QZDrawingJSON&) = delete;
};
