#pragma once

#include "VstPlugin.h"

#include <string>
#include <vector>

/** What `tlm-vsthost editor` does with the plug-in's window. */
struct EditorOptions
{
    struct Input
    {
        double at = 0.0;   ///< seconds after the window opened
        int x = 0, y = 0;  ///< click position in window coordinates
        char key = 0;      ///< a key to press instead of a click
        float scale = 0.0f; ///< a host scale to announce instead (when > 0)
    };

    double seconds = 1.0;      ///< how long each opening lasts
    int openings = 1;          ///< open and close the window this many times
    std::vector<Input> inputs; ///< sent during the last opening
    std::string png;           ///< where to write the window at the end of the last opening
    float scale = 0.0f;        ///< host scale announced before each opening (when > 0)
    std::string signal;        ///< what the audio threads play ("noise", "sine"; silence when empty)
};

/**
 * Opens the plug-ins' windows as a Linux host does, side by side: for each
 * plug-in a top-level X11 window whose id goes to effEditOpen, sized as
 * effEditGetRect reports and resized when the plug-in asks
 * (audioMasterSizeWindow, printed), effEditIdle about 60 times a second
 * while an audio thread per plug-in runs blocks in real time, clicks, keys
 * and scale announcements to the first plug-in, a count of the first
 * window's pixels that change within its last 0.2 s, and a PNG of the first
 * window before it closes. X errors are counted and reported (by request),
 * never fatal.
 * Returns the process exit code.
 */
int runEditorSession(const std::vector<VstPlugin*>& plugins, const EditorOptions& options);
