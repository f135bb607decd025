#pragma once
// A stand-in `xdg-open` first on PATH for as long as the object lives: it
// records how it was started (its argument count and arguments, its parent
// process, and whether descriptor LEAK_FD reached it) and its own process id
// instead of opening a browser.

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

class OpenerStub
{
public:
    OpenerStub()
    {
        folder.createDirectory();
        const auto stub = folder.getChildFile ("xdg-open");
        stub.replaceWithText ("#!/bin/sh\n"
                              "echo $$ > \"$RECORD.pid\"\n"
                              "{ echo \"count=$#\"; for a in \"$@\"; do echo \"arg=$a\"; done; echo \"parent=$PPID\";\n"
                              "  if [ -n \"$LEAK_FD\" ] && [ -e /proc/$$/fd/$LEAK_FD ]; then echo leaked; fi; } > \"$RECORD.tmp\"\n"
                              "mv \"$RECORD.tmp\" \"$RECORD\"\n",
                              false, false, "\n");
        ready = stub.setExecutePermission (true);
        oldPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
        setenv ("PATH", (folder.getFullPathName().toStdString() + ":" + oldPath).c_str(), 1);
        setenv ("RECORD", record().getFullPathName().toRawUTF8(), 1);
    }

    ~OpenerStub()
    {
        setenv ("PATH", oldPath.c_str(), 1);
        unsetenv ("LEAK_FD");
        folder.deleteRecursively();
    }

    /** The lines the stub wrote, once it has run (empty after 20 s without:
        a loaded machine can take seconds to start a shell). */
    juce::StringArray lines() const
    {
        for (int i = 0; i < 2000 && ! record().existsAsFile(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        juce::StringArray out;
        out.addLines (record().loadFileAsString().trim());
        return out;
    }

    /** True once the stub's process is gone: it ended and was collected
        (a child nobody collects stays in /proc as a zombie). Waits up to
        20 s for the collector. */
    bool reaped() const
    {
        const int pid = record().withFileExtension ("pid").loadFileAsString().trim().getIntValue();
        if (pid <= 0)
            return false;
        const juce::File entry ("/proc/" + juce::String (pid));
        for (int i = 0; i < 2000 && entry.exists(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        return ! entry.exists();
    }

    /** What the stub writes when started with the one argument `url` by this process. */
    static juce::StringArray startedBy (const juce::String& url)
    {
        return juce::StringArray (juce::String ("count=1"), "arg=" + url, "parent=" + juce::String ((int) getpid()));
    }

    bool ready = false;

private:
    juce::File record() const { return folder.getChildFile ("record"); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("opener-stub", "");
    std::string oldPath;
};
