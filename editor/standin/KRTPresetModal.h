#pragma once
// Stand-in for the preset browser's dialog until the browser lands: the
// least of its interface the modal stack and the context menu use (the
// kinds, the request builder, the two signals, Return and a typed name).
// It draws nothing.

#include "KRTComponent.h"
#include "KRTModalViewer.h"
#include "KRTPresetController.h"
#include "KRTSignals.h"
#include "QZDSPParameter.h"

#include <array>
#include <memory>

class KRTPresetModal : public KRTComponent, public KRTSignals::Trackable
{
public:
    enum class ModalType : int
    {
        Save = 0,
        Update = 1,
        Edit = 2,
        Delete = 3,
        Replace = 4,
    };

    /** A dialog of the kind under key Type; empty for a kind outside 0 to 4. */
    static std::shared_ptr<KRTPresetModal> makeModal (std::shared_ptr<KRTPresetController> controller,
                                                      std::array<float, QZParameterCount> values, juce::String presetURL,
                                                      const KRTModalViewer::ModalSettings& settings)
    {
        const auto type = settings.values.find (KRTModalViewer::ModalSettings::Type);
        if (type == settings.values.end())
            throw std::runtime_error ("TLMChecked: value not valid");
        const int kind = (int) type->second;
        if (kind < 0 || kind > 4)
            return {};
        auto dialog = std::make_shared<KRTPresetModal>();
        dialog->controller = std::move (controller);
        dialog->values = values;
        dialog->presetURL = std::move (presetURL);
        dialog->settings = settings;
        dialog->setWantsKeyboardFocus (true);
        return dialog;
    }

    /** {closable, {Type: type}}. */
    static KRTModalViewer::ModalSettings getModalSettingsForType (ModalType type)
    {
        KRTModalViewer::ModalSettings settings;
        settings.closable = true;
        settings.values[KRTModalViewer::ModalSettings::Type] = juce::var ((int) type);
        return settings;
    }

    /** Return runs the action (the stand-in counts it). */
    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key.getKeyCode() != juce::KeyPress::returnKey)
            return false;
        ++actionsRun;
        return true;
    }

    KRTSignals::Signal<void (unsigned)> closeRequested;
    KRTSignals::Signal<void (KRTModalViewer::ModalSettings)> modalRequested;

    std::shared_ptr<KRTPresetController> controller;
    std::array<float, QZParameterCount> values {};
    juce::String presetURL;
    KRTModalViewer::ModalSettings settings;
    juce::String typedName;
    int actionsRun = 0;
};
