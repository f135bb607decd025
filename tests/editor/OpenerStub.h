#pragma once
// A stand-in `xdg-open` first on PATH for as long as the object lives: it
// records how it was started (its argument count and arguments, its parent
// process, and whether descriptor LEAK_FD reached it) instead of opening a
// browser.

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

    /** True once no child of this process is left a zombie (ended but not
        collected), waiting up to 20 s for the collector. */
    static bool noZombieChildren()
    {
        for (int i = 0; i < 2000; ++i)
        {
            if (zombieChildren() == 0)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return false;
    }

    /** What the stub writes when started with the one argument `url` by this process. */
    static juce::StringArray startedBy (const juce::String& url)
    {
        return juce::StringArray (juce::String ("count=1"), "arg=" + url, "parent=" + juce::String ((int) getpid()));
    }

    bool ready = false;

private:
    // Children of this process in state Z, from /proc/<pid>/stat: "pid
    // (name) state ppid ...", the name in parentheses possibly with spaces.
    static int zombieChildren()
    {
        int count = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            const juce::String stat = entry.getFile().getChildFile ("stat").loadFileAsString();
            const juce::String rest = stat.fromLastOccurrenceOf (")", false, false).trim();
            const juce::StringArray fields = juce::StringArray::fromTokens (rest, " ", "");
            if (fields.size() >= 2 && fields[0] == "Z" && fields[1].getIntValue() == (int) getpid())
                ++count;
        }
        return count;
    }

    juce::File record() const { return folder.getChildFile ("record"); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("opener-stub", "");
    std::string oldPath;
};
