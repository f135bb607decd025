/*
 * Tests the audio processor as a host sees it: identity and program handling, its single stereo
 * input and output bus and the layouts it accepts, its forty hosted parameters, the initial
 * plug-in state, and closures queued to run inside blocks. Without an editor factory, hasEditor is
 * false. The editor tests install one for a single test through RecordingFactory. They check that
 * a created editor attaches the timer and render queues and shares the CPU usage object and the
 * drawing data, and that it lets go of them when destroyed.
 */
#include "KRTAudioProcessor.h"
#include "QZParameter.h"
#include "QZDrawingJSON.h"

#include "common/RecordingEditorLink.h"

#include <gtest/gtest.h>

#include <memory>

// Declared here so TheEntryPointMakesTheProcessor can call the plug-in's creation function
// directly.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
class Processor : public ::testing::Test
{
protected:
    // Members are built in declaration order, so the framework's GUI state exists before the
    // processor and outlives it.
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;
};

TEST_F (Processor, Identity)
{
    EXPECT_EQ (processor.getName(), "Quarvel");
    EXPECT_LT (processor.getName().length(), 32) << "the VST2 effect name buffer";
    EXPECT_LT (juce::String (JucePlugin_Manufacturer).length(), 64) << "the VST2 vendor buffer";
    // Splits the 32-bit identifier into four characters, most significant byte first, and adds a
    // terminating zero so it compares as a string.
    const char id[] = { (char) ((JucePlugin_VSTUniqueID >> 24) & 0xff), (char) ((JucePlugin_VSTUniqueID >> 16) & 0xff),
                        (char) ((JucePlugin_VSTUniqueID >> 8) & 0xff), (char) (JucePlugin_VSTUniqueID & 0xff), 0 };
    EXPECT_STREQ (id, "QV3W");
    EXPECT_EQ (processor.getAlternateDisplayNames(),
               juce::StringArray ({ "Tlm Quarvel 3", "Quarvel 3", "Qrv 3", "QV 3", "Qv 3", "QV3", "QV", "Q" }));
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Selecting another program or renaming the only one changes nothing.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "x");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.hasEditor()) << "no window without a factory";

    const auto curve = processor.getResponseCurve (juce::AudioProcessor::CurveData::Type::EQ);
    EXPECT_FALSE (curve.curve);
    EXPECT_EQ (curve.xRange, juce::Range<float>());
    EXPECT_TRUE (curve.xMeterID.isEmpty());
}

TEST_F (Processor, StereoBusesNamedInputAndOutput)
{
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_EQ (processor.getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
}

TEST_F (Processor, FortyParametersAtTheirTableDefaults)
{
    const auto& hosted = processor.getParameters();
    ASSERT_EQ (hosted.size(), (int) QZParameterCount);

    // The five display-setting rows (6, 7, 8, 29 and 39, the same set the table tests list) are
    // not automatable, which leaves 35 of 40.
    int automatable = 0;
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        auto* parameter = processor.parameters[i];
        ASSERT_EQ (hosted[(int) i], parameter);
        EXPECT_EQ (processor.parameterInterfaces[i], parameter);
        // Each parameter's ID is its index written as text.
        EXPECT_EQ (parameter->getParameterID(), juce::String (i));
        EXPECT_EQ (parameter->getName (64), juce::String (QZ_Parameters[i].name));
        EXPECT_EQ (parameter->getRawValue(), QZ_Parameters[i].defaultValue);
        EXPECT_EQ (parameter->getLabel(), "");
        automatable += parameter->isAutomatable() ? 1 : 0;
    }
    EXPECT_EQ (automatable, 35);
    for (std::uint32_t display : { 6u, 7u, 8u, 29u, 39u })
        EXPECT_FALSE (processor.parameters[display]->isAutomatable()) << display;
}

TEST_F (Processor, PluginStateAfterConstruction)
{
    const auto& state = *processor.pluginState.getElement();
    EXPECT_EQ (state.getTagName(), "PluginState");
    // The element starts with exactly four attributes, and the first two are checked by position.
    ASSERT_EQ (state.getNumAttributes(), 4);
    EXPECT_EQ (state.getAttributeName (0), "LastPresetRecorded");
    EXPECT_EQ (state.getAttributeValue (0), "");
    EXPECT_EQ (state.getAttributeName (1), "AdvancedPaneIsOpen");
    EXPECT_EQ (state.getAttributeValue (1), "0");
    EXPECT_EQ (state.getStringAttribute ("InstantiationVersion"), "3.9.4");
    const auto locks = state.getStringAttribute ("ParameterLockStates");
    // A JSON object of "key":false entries whose keys are the indices as text, in string order (0,
    // 1, 10, ...). With ten one-digit and thirty two-digit keys, the entries take 10 × 10 + 30 ×
    // 11 characters. Dropping the last comma and adding the braces gives 431. All entries are
    // false at first.
    EXPECT_EQ (locks.length(), 431);
    EXPECT_TRUE (locks.startsWith ("{\"0\":false,\"1\":false,\"10\":false,"));
    EXPECT_FALSE (locks.contains ("true"));

    // The preset controller's selection reaches the state through its signal.
    processor.presetController->lastPresetChanged ("e2225c7a-626a-461a-b2b4-d790184a4990");
    EXPECT_EQ (processor.pluginState.getElement()->getStringAttribute ("LastPresetRecorded"), "e2225c7a-626a-461a-b2b4-d790184a4990");
    // A fresh processor has no valid preset at its favourite index.
    EXPECT_FALSE (processor.presetController->GetPreset (processor.presetController->favoriteIndex).isValid());
}

TEST_F (Processor, AcceptedBusLayouts)
{
    using Set = juce::AudioChannelSet;
    // A disabled set leaves that bus out of the layout entirely, which gives the no-input and
    // no-output cases.
    const auto layout = [] (Set in, Set out) {
        juce::AudioProcessor::BusesLayout l;
        if (! in.isDisabled())
            l.inputBuses.add (in);
        if (! out.isDisabled())
            l.outputBuses.add (out);
        return l;
    };
    // Mono to mono, mono to stereo and stereo to stereo are accepted. Stereo down to mono, a
    // missing bus, three- and four-channel sets and discrete two-channel sets are all refused.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::createLCR(), Set::createLCR())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::quadraphonic())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::discreteChannels (2), Set::discreteChannels (2))));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::discreteChannels (2))));
}

TEST (ProcessorVST3, MonoToStereoNeedsEqualCounts)
{
    // The wrapper type applies to the next processor created, so it is set just before
    // construction and reset straight after, which keeps later processors on the undefined type.
    // Under this type, the mono-to-stereo layout accepted above is refused.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    KRTAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout));
}

TEST_F (Processor, BlocksRunQueuedWorkAndPassAudioThrough)
{
    // The two queues add different amounts, so a total of 11 shows that each closure ran exactly
    // once across the normal and the bypassed block.
    int ran = 0;
    processor.processorQueue.push ([&ran] (KRTAudioProcessor*) { ran += 1; });
    processor.secondProcessorQueue.push ([&ran] (KRTAudioProcessor*) { ran += 10; });

    juce::AudioBuffer<float> buffer (2, 64);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 64; ++n)
            buffer.setSample (c, n, (float) (c * 100 + n));
    juce::MidiBuffer midi;
    processor.prepareToPlay (48000.0, 64);
    processor.processBlock (buffer, midi);
    processor.processBlockBypassed (buffer, midi);
    EXPECT_EQ (ran, 11);
    // The last sample of channel 1 was 100 + 63, and it comes through both blocks unchanged.
    EXPECT_EQ (buffer.getSample (1, 63), 163.0f);
    processor.releaseResources();
}

TEST_F (Processor, PendingClosuresAreDestroyedWithTheProcessor)
{
    auto token = std::make_shared<int> (0);
    {
        KRTAudioProcessor doomed;
        doomed.timerQueue.pushForced ([token] (KRTEditorLink*) { ++*token; });
        doomed.renderQueue.pushForced ([token] (KRTEditorLink*) { ++*token; });
        doomed.processorQueue.push ([token] (KRTAudioProcessor*) { ++*token; });
        doomed.secondProcessorQueue.push ([token] (KRTAudioProcessor*) { ++*token; });
        // One reference held here plus one for each pending closure.
        EXPECT_EQ (token.use_count(), 5);
    }
    // Destroying the processor destroyed every closure without running any of them.
    EXPECT_EQ (*token, 0);
    EXPECT_EQ (token.use_count(), 1);
}

namespace
{
// Makes the recording window for the time of one test.
struct RecordingFactory
{
    RecordingFactory()
    {
        // Every later createEditor builds a RecordingEditorLink. The destructor clears the
        // factory, so hasEditor is false again for the tests that follow.
        KRTEditorLink::factory() = [] (KRTAudioProcessor& p) { return std::make_unique<RecordingEditorLink> (p); };
    }
    ~RecordingFactory() { KRTEditorLink::factory() = nullptr; }
};
} // namespace

TEST_F (Processor, TheEditorAttachesToItsQueuesAndDropsOldWork)
{
    RecordingFactory factory;
    EXPECT_TRUE (processor.hasEditor());
    int ran = 0;
    // With no editor yet, pushForced still queues work while push refuses it. The forced entry is
    // dropped when the editor attaches, since ran stays 0.
    processor.timerQueue.pushForced ([&ran] (KRTEditorLink*) { ++ran; });
    EXPECT_FALSE (processor.timerQueue.push ([&ran] (KRTEditorLink*) { ++ran; }));

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_TRUE (processor.timerQueue.editorAttached.load());
    EXPECT_TRUE (processor.renderQueue.editorAttached.load());
    EXPECT_EQ (ran, 0);
    // While it lives, the editor holds a second reference to cpuUsage.
    EXPECT_EQ (processor.cpuUsage.use_count(), 2);

    // Once attached, the queue accepts push. Destroying the editor detaches both queues and
    // releases its cpuUsage reference.
    EXPECT_TRUE (processor.timerQueue.push ([&ran] (KRTEditorLink*) { ++ran; }));
    editor.reset();
    EXPECT_FALSE (processor.timerQueue.editorAttached.load());
    EXPECT_FALSE (processor.renderQueue.editorAttached.load());
    EXPECT_EQ (processor.cpuUsage.use_count(), 1);
}

TEST_F (Processor, TheDrawingDataIsLoadedOnceAndKeptUntilTheProcessorGoes)
{
    RecordingFactory factory;
    // The observer holds one reference to the shared drawing data. The processor adds one on its
    // first editor and keeps it through three editors being created and destroyed, releasing it
    // only when the processor itself is destroyed.
    juce::SharedResourcePointer<QZDrawingJSON> observer;
    EXPECT_EQ (observer.getReferenceCount(), 1);
    {
        KRTAudioProcessor instance;
        for (int round = 0; round < 3; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditor());
            EXPECT_EQ (observer.getReferenceCount(), 2);
            ASSERT_NE (instance.drawingData, nullptr);
            // The processor's drawing data is the same shared object the observer sees.
            EXPECT_EQ (&instance.drawingData->getObject(), &observer.getObject());
        }
        EXPECT_EQ (observer.getReferenceCount(), 2);
    }
    EXPECT_EQ (observer.getReferenceCount(), 1);
}

TEST_F (Processor, TheEntryPointMakesTheProcessor)
{
    std::unique_ptr<juce::AudioProcessor> made (createPluginFilter());
    EXPECT_NE (dynamic_cast<KRTAudioProcessor*> (made.get()), nullptr);
}

TEST_F (Processor, DestroyingThroughEitherBase)
{
    // Deleting through either base pointer must reach KRTAudioProcessor's destructor, which needs
    // a virtual destructor in both bases.
    KRTSignals::Trackable* asReceiver = new KRTAudioProcessor();
    delete asReceiver;
    juce::AudioProcessor* asProcessor = new KRTAudioProcessor();
    delete asProcessor;
}
} // namespace
