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
    };

    double seconds = 1.0;      ///< how long each opening lasts
    int openings = 1;          ///< open and close the window this many times
    std::vector<Input> inputs; ///< sent during the last opening
    std::string png;           ///< where to write the window at the end of the last opening
};

/**
 * Opens the plug-in's window as a Linux host does: a top-level X11 window
 * whose id goes to effEditOpen, effEditIdle about 60 times a second while
 * an audio thread runs blocks in real time, clicks and keys through the
 * XTest extension, and a PNG of the window before it closes. X errors are
 * counted and reported, never fatal. Returns the process exit code.
 */
int runEditorSession(VstPlugin& plugin, const EditorOptions& options);
