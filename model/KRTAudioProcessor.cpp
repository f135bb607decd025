/*
 * Builds the processor for one plug-in instance. The constructor connects the preset controller's
 * signals to the parameter manager, the plug-in state and this processor, registers and parses the
 * user and factory preset files, and then creates the QZParameterCount parameters with defaults
 * taken from the favourite preset. Meta links are wired only after every parameter exists. Saved
 * state is handled by KRTSavedState, and a later change of the favourite preset moves each
 * parameter's default without touching its current value.
 */
#include "KRTAudioProcessor.h"

#include "KRTSavedState.h"
#include "QZParameter.h"
#include "QZProductTables.h"
#include "QZText.h"
#include "TLM0029ParameterConversions.h"
#include "KRTEditorLink.h"
#include "QZDrawingJSON.h"
#include "dsp/TLMPublicDSP.h"

namespace
{
// Registered before the factory file in the constructor, so the controller's file list holds the
// user presets first.
const char* const kUserPresetFile = "~/Music/Tallowmere/TlmUserPresets.json";
const char* const kFactoryPresetFile = "Contents/Resources/QZPresets.json";

// Channel types above this number are discrete (unnamed) channels.
constexpr int kLastNamedChannelType = 61;

// Returns true when at least one channel type is at or below kLastNamedChannelType, so a set made
// only of discrete channels is refused.
bool hasNamedChannel (const juce::AudioChannelSet& set)
{
    for (const auto type : set.getChannelTypes())
        if ((int) type <= kLastNamedChannelType)
            return true;
    return false;
}

// The raw value that the default preset stores for `index`, limited to the
// range; the table default when there is none.
float defaultFromPreset (const TLMChecked<KRTPreset>& favorite, std::uint32_t index)
{
    if (favorite.isValid())
    {
        const auto& values = favorite.get().values;
        // An index past the preset's list, or an entry without a value, falls through to the table
        // default.
        if (index < values.size() && values[index].isValid())
            return TLM0029LimitValue (index, TLM0029PercentageToRawParameterFloatValue (index, values[index].get()));
    }
    return QZ_Parameters[index].defaultValue;
}
} // namespace

// The steps run in a fixed order. The presets are parsed before createParameters because each
// default comes from the favourite preset. Meta links are wired last because they refer to
// parameters by index.
KRTAudioProcessor::KRTAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::namedChannelSet (2), true)
                                .withOutput ("Output", juce::AudioChannelSet::namedChannelSet (2), true)),
      parameterManager (*this, undoManager),
      presetController (std::make_shared<KRTPresetController> (*this)),
      cpuUsage (std::make_shared<CPUUsage>())
{
    // Must come before the signal connections below, which call into the parameter manager.
    parameterManager.setPresetController (presetController);

    // Receivers hold their connections, so destroying one cuts its own.
    using namespace std::placeholders;
    presetController->presetChangeStarted.connectWithArgs (&KRTParameterManager::PresetChangeStart, &parameterManager, _1);
    presetController->presetChangeEnded.connectWithArgs (&KRTParameterManager::PresetChangeEnd, &parameterManager, _1);
    presetController->lastPresetChanged.connectWithArgs (&KRTPluginState::setLastPresetRecorded, &pluginState, _1);
    // The favourite signal takes no argument, so no placeholder is bound here.
    presetController->favoriteChanged.connectWithArgs (&KRTAudioProcessor::favoritePresetChanged, this);

    presetController->files.push_back ({ User, kUserPresetFile });
    presetController->files.push_back ({ Factory, kFactoryPresetFile });
    // Parses the two files just registered, so GetPreset can answer in createParameters.
    presetController->ReparseCurrentFiles();

    createParameters();
    wireMetaLinks();
}

KRTAudioProcessor::~KRTAudioProcessor() = default;

// addParameter hands ownership to the framework, so the two arrays hold non-owning pointers to the
// same objects. One is typed for the DSP and meta side, the other for the editor's polling.
void KRTAudioProcessor::createParameters()
{
    // The favourite preset may be invalid, in which case defaultFromPreset uses the table
    // defaults.
    const auto favorite = presetController->GetPreset (presetController->favoriteIndex);
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        auto* parameter = new KRTAudioParameter (i, defaultFromPreset (favorite, i));
        parameters[i] = parameter;
        parameterInterfaces[i] = parameter;
        addParameter (parameter);
    }
}

// A row with link pairs becomes a link switch: each leader in a pair gets its followers as meta
// targets. Otherwise a row that names a link switch becomes a leader, and the followers are added
// as targets of the switch parameter, not of the row itself. The second loop runs over every row
// again and sets DSPTrigger, which overrides the kind chosen above for that row. syncMetaParams
// runs only once all targets exist. at() throws on an index outside the table.
void KRTAudioProcessor::wireMetaLinks()
{
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        const QZParameter& row = QZ_Parameters[i];
        if (! row.linkPairs.empty())
        {
            parameters.at (i)->metaKind = KRTMetaParameter::LinkSwitch;
            for (const auto& [leader, followers] : row.linkPairs)
                for (const auto follower : followers)
                    parameters.at (leader)->metaTargets[follower] = parameters.at (follower);
        }
        else if (row.linkSwitch.isValid())
        {
            parameters.at (i)->metaKind = KRTMetaParameter::Leader;
            for (const auto follower : row.linkFollowers)
                parameters.at (row.linkSwitch.get())->metaTargets[follower] = parameters.at (follower);
        }
    }
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        const QZParameter& row = QZ_Parameters[i];
        if (row.dspMetaTargets.empty())
            continue;
        parameters.at (i)->metaKind = KRTMetaParameter::DSPTrigger;
        for (const auto target : row.dspMetaTargets)
            parameters.at (i)->metaTargets[target] = parameters.at (target);
    }
    for (auto* parameter : parameters)
        parameter->syncMetaParams();
}

const juce::String KRTAudioProcessor::getName() const { return "Quarvel"; }

juce::StringArray KRTAudioProcessor::getAlternateDisplayNames() const
{
    juce::StringArray names;
    // Kept in the table's order.
    for (const char* name : QZ_PluginSortedNames)
        names.add (QZLatin1 (name));
    return names;
}

double KRTAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KRTAudioProcessor::acceptsMidi() const { return false; }
bool KRTAudioProcessor::producesMidi() const { return false; }
// True only when an editor factory has been registered.
bool KRTAudioProcessor::hasEditor() const { return static_cast<bool> (KRTEditorLink::factory()); }

// Presets are not host programs: the host sees one unnamed program.
int KRTAudioProcessor::getNumPrograms() { return 1; }
int KRTAudioProcessor::getCurrentProgram() { return 0; }
void KRTAudioProcessor::setCurrentProgram (int) {}
const juce::String KRTAudioProcessor::getProgramName (int) { return {}; }
void KRTAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessor::CurveData KRTAudioProcessor::getResponseCurve (CurveData::Type) const { return {}; }

// For example, 1 in and 2 out is accepted except under VST3, 2 in and 1 out is refused, and a
// stereo layout of discrete channels fails the named-channel check.
bool KRTAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const int inputs = in.size();
    const int outputs = out.size();

    const bool monoToMono = inputs == 1 && outputs == 1;
    const bool monoToStereo = inputs == 1 && outputs == 2 && wrapperType != wrapperType_VST3;
    const bool stereoToStereo = inputs == 2 && outputs == 2;
    if (! (monoToMono || monoToStereo || stereoToStereo))
        return false;
    return hasNamedChannel (in) && hasNamedChannel (out);
}

juce::AudioProcessorEditor* KRTAudioProcessor::createEditor()
{
    const auto& make = KRTEditorLink::factory();
    // Ownership of the released editor passes to the framework.
    return make ? make (*this).release() : nullptr;
}

void KRTAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    KRTSavedState::write (*this, destination);
}

void KRTAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    KRTSavedState::read (*this, data, sizeInBytes);
}

void KRTAudioProcessor::initDrawingJSON()
{
    // call_once ensures that concurrent callers build the shared reference only once; later calls
    // do nothing.
    std::call_once (drawingDataFlag,
                    [this] { drawingData = std::make_unique<juce::SharedResourcePointer<QZDrawingJSON>>(); });
}

void KRTAudioProcessor::favoritePresetChanged()
{
    // Each parameter's default is recomputed from the new favourite, or from the table when there
    // is none. setDefaultRawValue leaves the current values alone.
    const auto favorite = presetController->GetPreset (presetController->favoriteIndex);
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
        parameters[i]->setDefaultRawValue (defaultFromPreset (favorite, i));
}

// The framework's plug-in entry calls this and takes ownership of the processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KRTAudioProcessor();
}
