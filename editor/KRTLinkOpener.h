#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

/**
 * Opens the product's own web pages in the desktop's browser: `xdg-open`
 * started with posix_spawnp and an argument vector (no shell ever sees the
 * address), with no descriptor beyond 0 to 2 inherited, and reaped once it
 * ends. Only addresses that KRTProductLinks::isOwnAddress accepts are opened;
 * anything else is refused silently, as is a launch that fails.
 *
 * Message thread.
 */
class KRTLinkOpener
{
public:
    /** Starts a program with `arguments` (arguments[0] the program, looked up
        on PATH); true when it started. */
    using Spawner = std::function<bool (const std::vector<std::string>& arguments)>;

    /** An opener that spawns for real. */
    KRTLinkOpener();

    /** Opens `url` when it is one of the product's addresses; true when the
        opener program was started. */
    bool open (const juce::String& url) const;

    /** The real spawner: posix_spawnp without a shell, descriptors from 3 up
        closed in the child, the child handed to a reaper that collects it
        once it exits. Any thread. */
    static bool spawnDetached (const std::vector<std::string>& arguments);

    /** Children started by spawnDetached that the reaper has not collected yet. */
    static int unreapedChildren();

    /** How a program is started; tests put a recorder here. */
    Spawner spawner;
};
