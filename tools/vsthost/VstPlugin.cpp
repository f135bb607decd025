/*
 * Hosts one VST 2.4 plug-in from a shared object. load() opens the library, finds the entry point
 * and hands it the static hostCallback, which routes each call the plug-in makes to its instance
 * through the AEffect's resvd1 field, or through a thread-local pointer while the entry point is
 * still running. The public methods wrap the dispatcher, setParameter, getParameter and
 * processReplacing; text queries use buffers followed by canary bytes to catch writes past the
 * interface's sizes. Automation, gestures and size requests the plug-in sends are appended to a
 * fixed array and handed out by takeHostEvents.
 */
#include "VstPlugin.h"

#include <dlfcn.h>

#include <cstring>

namespace
{
// Sizes of the text buffers the interface gives the plug-in.
constexpr size_t effectNameSize = 32;
// These sizes also bound the host's own answers to audioMasterGetVendorString and
// audioMasterGetProductString, which copy at most 63 characters.
constexpr size_t vendorSize = 64;
constexpr size_t productSize = 64;
// Parameter texts are 8 characters by the letter of the interface, but every
// real host gives far more, and plug-ins rely on it.
constexpr size_t paramTextSize = 256;
// Fill byte after each text buffer; a changed byte there means the plug-in wrote past the buffer.
constexpr unsigned char canary = 0xA5;
// Every valid AEffect carries this in its magic field; load rejects an entry point that returns
// anything else.
constexpr VstInt32 effectMagic = 0x56737450; // 'VstP'
// Overruns of up to this many bytes land inside the allocation and are detected.
constexpr size_t canarySize = 64;

using EntryPoint = AEffect* (*)(audioMasterCallback);

// The plug-in's entry point calls back before it has returned its AEffect,
// so the callback finds the host of a call being made through this.
thread_local VstPlugin* loadingHost = nullptr;
} // namespace

std::unique_ptr<VstPlugin> VstPlugin::load(const std::string& path, std::string& error, const std::string& entryName)
{
    // new rather than make_unique, because the constructor is private.
    std::unique_ptr<VstPlugin> host(new VstPlugin());
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // the plug-in's symbols from resolving those of libraries loaded later.
    host->library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (host->library_ == nullptr)
    {
        const char* message = dlerror();
        error = message != nullptr ? message : "dlopen failed";
        return nullptr;
    }

    const auto lookUp = [&host](const std::string& name) {
        return reinterpret_cast<EntryPoint>(dlsym(host->library_, name.c_str()));
    };
    // With no name given, VSTPluginMain is tried first and main only as a fallback; a given name
    // is tried alone.
    EntryPoint entry = entryName.empty() ? lookUp("VSTPluginMain") : lookUp(entryName);
    if (entry == nullptr && entryName.empty())
        entry = lookUp("main");
    // Returning null destroys host, whose destructor unloads the library; effect_ is still null,
    // so nothing is dispatched.
    if (entry == nullptr)
    {
        error = "no " + (entryName.empty() ? std::string("VSTPluginMain or main") : entryName) + " in " + path;
        return nullptr;
    }

    // Set only around the entry call: callbacks made before resvd1 is set find their host through
    // this thread's pointer.
    loadingHost = host.get();
    host->effect_ = entry(&VstPlugin::hostCallback);
    loadingHost = nullptr;

    if (host->effect_ == nullptr || host->effect_->magic != effectMagic)
    {
        error = "the entry point returned no valid effect";
        // Cleared so the destructor sends no effClose to an invalid effect and only unloads the
        // library.
        host->effect_ = nullptr;
        return nullptr;
    }
    // From now on hostCallback finds this instance through resvd1, on any thread.
    host->effect_->resvd1 = reinterpret_cast<VstIntPtr>(host.get());
    return host;
}

VstPlugin::~VstPlugin()
{
    // An instance already closed by close() is not closed again; the suspend (effMainsChanged with
    // 0) precedes effClose only when open() ran.
    if (effect_ != nullptr && ! closed_)
    {
        if (opened_)
            dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
        effect_ = nullptr;
    }
    // Unloaded last, after the plug-in's close has run code from the library.
    if (library_ != nullptr)
        dlclose(library_);
}

VstIntPtr VstPlugin::hostCallback(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    VstPlugin* host = nullptr;
    if (effect != nullptr && effect->resvd1 != 0)
        host = reinterpret_cast<VstPlugin*>(effect->resvd1);
    else
        host = loadingHost;

    // The version is answered even with no host known; every other opcode needs a host and answers
    // 0 without one.
    if (opcode == audioMasterVersion)
        return 2400;
    if (host == nullptr)
        return 0;
    return host->handleHostCall(opcode, index, value, ptr, opt);
}

VstIntPtr VstPlugin::handleHostCall(int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    (void) value;
    // Single-writer append: the index is read relaxed and published with release, so a reader that
    // acquires the count sees each event fully written. The index never goes back, so the capacity
    // counts every event since load, and any beyond 65536 are dropped.
    auto record = [this](HostEvent::Kind kind, int idx, float v) {
        const size_t slot = eventsWritten_.load(std::memory_order_relaxed);
        if (slot < eventCapacity)
        {
            events_[slot] = HostEvent { kind, idx, v };
            eventsWritten_.store(slot + 1, std::memory_order_release);
        }
    };

    switch (opcode)
    {
    case audioMasterAutomate: record(HostEvent::automate, index, opt); return 0;
    case audioMasterBeginEdit:
        record(HostEvent::beginEdit, index, 0.0f);
        // The hook runs after the event is logged, so the gesture is recorded before whatever the
        // hook does.
        if (duringBeginEdit)
            duringBeginEdit();
        return 0;
    case audioMasterEndEdit: record(HostEvent::endEdit, index, 0.0f); return 0;
    case audioMasterGetSampleRate: return static_cast<VstIntPtr>(sampleRate);
    case audioMasterGetBlockSize: return blockSize;
    case audioMasterGetCurrentProcessLevel:
        if (duringGetProcessLevel)
            duringGetProcessLevel();
        return 0;
    case audioMasterGetVendorVersion: return 1;
    case audioMasterGetVendorString:
        // The 64-byte buffer is zero-padded by strncpy up to 63 bytes, leaving its last byte for
        // the terminator.
        std::strncpy(static_cast<char*>(ptr), "Tallowmere", vendorSize - 1);
        return 1;
    case audioMasterGetProductString:
        std::strncpy(static_cast<char*>(ptr), "tlm-vsthost", productSize - 1);
        return 1;
    case audioMasterCanDo:
    {
        const char* what = static_cast<const char*>(ptr);
        if (what == nullptr)
            return 0;
        // Only the two capabilities this host answers are claimed: resizing through
        // audioMasterSizeWindow and time info through audioMasterGetTime.
        return (std::strcmp(what, "sizeWindow") == 0 || std::strcmp(what, "sendVstTimeInfo") == 0) ? 1 : 0;
    }
    // Width arrives in index and height in value; the height is stored as the event's float value.
    case audioMasterSizeWindow: record(HostEvent::sizeWindow, index, static_cast<float>(value)); return 1;
    case audioMasterGetTime:
    {
        if (duringGetTime)
            duringGetTime();
        // With transport.valid false the plug-in gets a null pointer instead of time info.
        if (! transport.valid)
            return 0;
        // A member, so the returned pointer stays valid after the call; each request rebuilds it
        // from transport, and fields not set here stay zero.
        timeInfo_ = VstTimeInfo {};
        timeInfo_.sampleRate = sampleRate;
        timeInfo_.samplePos = transport.samplePosition;
        timeInfo_.ppqPos = transport.ppqPosition;
        timeInfo_.tempo = transport.tempo;
        timeInfo_.timeSigNumerator = transport.timeSigNumerator;
        timeInfo_.timeSigDenominator = transport.timeSigDenominator;
        timeInfo_.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid
                        | (transport.playing ? kVstTransportPlaying : 0);
        // Codes below zero mean none, so the SMPTE flag and rate are reported only for codes 0 and
        // up.
        if (transport.smpteFrameRate >= 0)
        {
            timeInfo_.flags |= kVstSmpteValid;
            timeInfo_.smpteFrameRate = transport.smpteFrameRate;
        }
        return reinterpret_cast<VstIntPtr>(&timeInfo_);
    }
    default: return 0;
    }
}

VstIntPtr VstPlugin::dispatch(int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void VstPlugin::open()
{
    dispatch(effOpen);
    opened_ = true;
}

void VstPlugin::close()
{
    // Marks the instance so the destructor skips its own suspend and effClose.
    closed_ = true;
    dispatch(effClose);
}

void VstPlugin::setSampleRate(double rate)
{
    // Kept to answer audioMasterGetSampleRate and to advance ppqPosition in process.
    sampleRate = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

void VstPlugin::setBlockSize(int size)
{
    // Kept to answer audioMasterGetBlockSize.
    blockSize = size;
    dispatch(effSetBlockSize, 0, size);
}

void VstPlugin::setActive(bool active) { dispatch(effMainsChanged, 0, active ? 1 : 0); }

void VstPlugin::setBypass(bool bypassed) { dispatch(effSetBypass, 0, bypassed ? 1 : 0); }

void VstPlugin::process(float** inputs, float** outputs, int frames)
{
    effect_->processReplacing(effect_, inputs, outputs, frames);
    // While playing, each block advances the transport: at 48000 Hz and 120 BPM a 512-frame block
    // adds 512 samples and 512 / 48000 * 120 / 60 ≈ 0.0213 quarter notes.
    if (transport.playing)
    {
        transport.samplePosition += frames;
        transport.ppqPosition += frames / sampleRate * transport.tempo / 60.0;
    }
}

std::string VstPlugin::paramText(int opcode, int index)
{
    // 256 bytes, far beyond the interface's 8; the first byte is zeroed so a plug-in that writes
    // nothing yields an empty string.
    std::vector<char> buffer(paramTextSize + canarySize, static_cast<char>(canary));
    buffer[0] = '\0';
    dispatch(opcode, index, 0, buffer.data());
    // strnlen caps the result at 256 characters even if the plug-in leaves no terminator; the
    // canary is not checked here.
    return std::string(buffer.data(), strnlen(buffer.data(), paramTextSize));
}

std::string VstPlugin::paramName(int index) { return paramText(effGetParamName, index); }
std::string VstPlugin::paramLabel(int index) { return paramText(effGetParamLabel, index); }
std::string VstPlugin::paramDisplay(int index) { return paramText(effGetParamDisplay, index); }

bool VstPlugin::canBeAutomated(int index) { return dispatch(effCanBeAutomated, index) != 0; }

void VstPlugin::setParameter(int index, float value) { effect_->setParameter(effect_, index, value); }

float VstPlugin::getParameter(int index) { return effect_->getParameter(effect_, index); }

bool VstPlugin::setParameterText(int index, const std::string& text)
{
    // A copy, because the dispatcher takes a non-const pointer.
    std::string copy = text;
    return dispatch(effString2Parameter, index, 0, copy.data()) != 0;
}

int VstPlugin::findParam(const std::string& name)
{
    // Linear search asking the plug-in for each name; the first exact match wins.
    for (int i = 0; i < numParams(); ++i)
        if (paramName(i) == name)
            return i;
    return -1;
}

bool VstPlugin::setParameterNamed(const std::string& assignment)
{
    const auto eq = assignment.find('=');
    // Text after the first '=' is the value: "Gain=a=b" sets Gain from "a=b", so a name containing
    // '=' can never match.
    const int index = eq == std::string::npos ? -1 : findParam(assignment.substr(0, eq));
    return index >= 0 && setParameterText(index, assignment.substr(eq + 1));
}

std::string VstPlugin::fixedText(int opcode, size_t size, bool& overflowed)
{
    std::vector<unsigned char> buffer(size + canarySize, canary);
    buffer[0] = 0;
    dispatch(opcode, 0, 0, buffer.data());
    overflowed = false;
    // Any canary byte changed past size means the plug-in wrote beyond the interface's size.
    for (size_t i = size; i < buffer.size(); ++i)
        overflowed = overflowed || buffer[i] != canary;
    const char* text = reinterpret_cast<const char*>(buffer.data());
    return std::string(text, strnlen(text, size));
}

std::string VstPlugin::effectName(bool& overflowed) { return fixedText(effGetEffectName, effectNameSize, overflowed); }
std::string VstPlugin::vendorString(bool& overflowed) { return fixedText(effGetVendorString, vendorSize, overflowed); }
std::string VstPlugin::productString(bool& overflowed) { return fixedText(effGetProductString, productSize, overflowed); }

std::string VstPlugin::programName()
{
    return paramText(effGetProgramName, 0);
}

int VstPlugin::vendorVersion() { return static_cast<int>(dispatch(effGetVendorVersion)); }

std::string VstPlugin::uniqueIdText() const
{
    const auto id = static_cast<uint32_t>(effect_->uniqueID);
    std::string text;
    // Shifts 24, 16, 8, 0 put the most significant byte first, giving four characters.
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((id >> shift) & 0xff);
    return text;
}

std::vector<uint8_t> VstPlugin::getChunk()
{
    void* data = nullptr;
    // The plug-in returns the size and sets data to memory of its own; the bytes are copied out
    // into the returned vector.
    const auto size = dispatch(effGetChunk, 0, 0, &data);
    if (data == nullptr || size <= 0)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

void VstPlugin::setChunk(const std::vector<uint8_t>& data)
{
    // The byte count travels in value and the bytes in ptr.
    dispatch(effSetChunk, 0, static_cast<VstIntPtr>(data.size()), const_cast<uint8_t*>(data.data()));
}

bool VstPlugin::editorOpen(void* parentWindow) { return dispatch(effEditOpen, 0, 0, parentWindow) != 0; }
void VstPlugin::editorIdle() { dispatch(effEditIdle); }
void VstPlugin::editorClose() { dispatch(effEditClose); }

void VstPlugin::editorScale(float factor)
{
    // 'PreS' and 'AeCs' as big-endian four-character codes.
    dispatch(effVendorSpecific, 0x50726553, 0x41654373, nullptr, factor);
}

bool VstPlugin::editorRect(int& width, int& height)
{
    ERect* rect = nullptr;
    // The plug-in answers with a pointer to its own ERect; when it leaves it null, width and
    // height are not touched.
    dispatch(effEditGetRect, 0, 0, &rect);
    if (rect == nullptr)
        return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

std::vector<VstPlugin::HostEvent> VstPlugin::takeHostEvents()
{
    // Acquire pairs with the release in record, so slots up to end are complete; only events since
    // the last take are copied, and eventsRead_ is a plain field, so calls of this method must not
    // overlap.
    const size_t end = eventsWritten_.load(std::memory_order_acquire);
    std::vector<HostEvent> taken(events_.get() + eventsRead_, events_.get() + end);
    eventsRead_ = end;
    return taken;
}
