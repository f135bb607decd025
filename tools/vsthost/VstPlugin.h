#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The interface names some opcodes (effSetBypass) that FST marks as
// reconstructed; they are the values JUCE's wrapper uses too.
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/aeffectx.h>

/** One loaded VST 2.4 plug-in instance, driven the way a DAW drives it.

    The host side of the interface: the host callback answers the plug-in's
    questions (version, sample rate, block size, time info) and records the
    automation the plug-in sends back. Every call goes to the plug-in on the
    calling thread; like a DAW, callers keep dispatcher calls on one thread
    and process() on the audio thread.
*/
class VstPlugin
{
public:
    /** Transport the host reports through audioMasterGetTime. */
    struct Transport
    {
        bool valid = true;        ///< false: the host answers with no time info
        bool playing = false;
        double tempo = 120.0;
        double ppqPosition = 0.0;
        double samplePosition = 0.0;
        int timeSigNumerator = 4;
        int timeSigDenominator = 4;
        int smpteFrameRate = -1;  ///< VST frame-rate code, -1 for none
    };

    /** One audioMasterAutomate, BeginEdit or EndEdit the plug-in sent, or an
        audioMasterSizeWindow (index: width, value: height). */
    struct HostEvent
    {
        enum Kind { automate, beginEdit, endEdit, sizeWindow } kind;
        int index;
        float value;
    };

    /** Loads the shared object at path and creates one instance through its
        VSTPluginMain (or `main`), or through the entry point named entryName
        when one is given. Returns null and fills error on failure. */
    static std::unique_ptr<VstPlugin> load(const std::string& path, std::string& error,
                                           const std::string& entryName = {});

    /** Closes the instance (effClose, after a suspend when it was opened)
        unless close() did, and unloads the library. */
    ~VstPlugin();

    VstPlugin(const VstPlugin&) = delete;
    VstPlugin& operator=(const VstPlugin&) = delete;

    AEffect& effect() { return *effect_; }

    /** Raw dispatcher call. */
    VstIntPtr dispatch(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    void open();
    /** effClose now, on the calling thread, as a host that closes the
        instance from its callback during processing; the effect may not be
        used after it. */
    void close();
    void setSampleRate(double sampleRate);
    void setBlockSize(int blockSize);
    /** effMainsChanged: resume (true) starts processing, suspend stops it. */
    void setActive(bool active);
    void setBypass(bool bypassed);

    /** processReplacing over the given channel pointers. */
    void process(float** inputs, float** outputs, int frames);

    int numParams() const { return effect_->numParams; }
    std::string paramName(int index);
    std::string paramLabel(int index);
    std::string paramDisplay(int index);
    bool canBeAutomated(int index);
    void setParameter(int index, float value);
    float getParameter(int index);
    /** effString2Parameter: the plug-in parses the text as a value of the
        parameter. Returns false when it does not take texts for it. */
    bool setParameterText(int index, const std::string& text);
    /** The index of the parameter with this name, or -1. */
    int findParam(const std::string& name);
    /** "Name=text": the named parameter takes the text as setParameterText
        does. Returns false when there is no '=', no parameter of that name,
        or the plug-in does not take the text. */
    bool setParameterNamed(const std::string& assignment);

    /** Texts answered into buffers of exactly the interface's sizes; a
        canary after each buffer detects a plug-in that writes past it. */
    std::string effectName(bool& overflowed);
    std::string vendorString(bool& overflowed);
    std::string productString(bool& overflowed);
    std::string programName();
    int vendorVersion();
    std::string uniqueIdText() const;

    /** effGetChunk / effSetChunk (bank chunks). */
    std::vector<uint8_t> getChunk();
    void setChunk(const std::vector<uint8_t>& data);

    /** Editor: open into a parent window id (0 lets the plug-in choose), idle, close. */
    bool editorOpen(void* parentWindow);
    void editorIdle();
    void editorClose();
    /** Announces the host's interface scale (the vendor-specific scale
        opcode that JUCE-based plug-ins answer). */
    void editorScale(float factor);
    bool editorRect(int& width, int& height);

    Transport transport;
    /** Called each time the plug-in asks for the time info, before it is
        answered, on the plug-in's calling thread (the audio thread while it
        processes): a host that calls back into the plug-in from there. */
    std::function<void()> duringGetTime;
    /** Called each time the plug-in asks for the process level, before it is
        answered, on the plug-in's calling thread (the framework's wrapper
        asks as it resumes, and in the first block after): a host that takes
        its time to answer. */
    std::function<void()> duringGetProcessLevel;
    /** Called each time the plug-in begins a gesture (audioMasterBeginEdit),
        before it is answered, on the plug-in's calling thread (the one that
        idles the editor, for a gesture the window began): a host that
        answers a gesture with a call of its own. */
    std::function<void()> duringBeginEdit;
    double sampleRate = 44100.0;
    int blockSize = 512;

    /** What the plug-in sent back through the host callback since the last
        call, in order. The callback may run on the audio thread, so events
        go into a fixed array without allocating; beyond its capacity they
        are dropped. */
    std::vector<HostEvent> takeHostEvents();

private:
    VstPlugin() = default;
    static VstIntPtr hostCallback(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr handleHostCall(int opcode, int index, VstIntPtr value, void* ptr, float opt);
    std::string fixedText(int opcode, size_t size, bool& overflowed);
    std::string paramText(int opcode, int index);

    void* library_ = nullptr;
    AEffect* effect_ = nullptr;
    bool opened_ = false;
    bool closed_ = false;
    VstTimeInfo timeInfo_ {};
    static constexpr size_t eventCapacity = 1 << 16;
    std::unique_ptr<HostEvent[]> events_ { new HostEvent[eventCapacity] };
    std::atomic<size_t> eventsWritten_ { 0 };
    size_t eventsRead_ = 0;
};
