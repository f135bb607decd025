// The editor's parameter controls: one per parameter, placed in the
// container its row names, in tab order; the way every parameter value
// reaches them (with the alternatives shown and hidden and the dim sources
// set); their preferences and signals; the keyboard focus order and the
// focus ring.

#include "KRTAudioProcessorEditor.h"

#include "KRTAudioParameter.h"
#include "KRTBlankControl.h"
#include "KRTControlPainter.h"
#include "KRTIndexedControl.h"
#include "KRTKeyboardFocusTraverser.h"
#include "KRTNumberControl.h"
#include "KRTSketchControl.h"
#include "KRTSlider.h"
#include "KRTToggle.h"
#include "TLM0029ParameterConversions.h"

#include "display/TLM0029LoudnessControls.h"

#include <algorithm>
#include <map>

namespace
{
constexpr std::int32_t blankKind = 11;

bool lists (const std::vector<std::uint32_t>& list, std::uint32_t value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}
} // namespace

std::shared_ptr<KRTControl> KRTAudioProcessorEditor::makeParameterControl (const QZParameter& row, KRTAudioParameter& parameter,
                                                                          unsigned index, KRTSketchPublic& sketchHost)
{
    // The toolkit's controls choose their own construction options (typed
    // entry, wrapping, gestures, wheel direction) from their kind; the editor
    // only picks the class.
    switch (row.controlKind)
    {
        case 0: return std::make_shared<KRTSlider> (parameter, index, KRTSlider::RangeType (0), row.controlExtent);
        case 1:
        case 2:
        case 3:
        case 13: return std::make_shared<KRTIndexedControl> (parameter, index);
        case 6: return std::make_shared<KRTNumberControl> (parameter, index);
        case 7:
        case 8: return std::make_shared<KRTToggle> (parameter, index);
        case blankKind: return std::make_shared<KRTBlankControl> (parameter, index);
        case 12: return std::make_shared<KRTSketchControl> (parameter, index, &sketchHost);
        default: return nullptr;
    }
}

void KRTAudioProcessorEditor::createParameterControls()
{
    std::map<std::uint32_t, std::shared_ptr<KRTControl>> byTab;
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        const QZParameter& row = QZ_Parameters[i];
        KRTAudioParameter& parameter = *processor.parameters.at (i);
        auto control = makeParameterControl (row, parameter, i, sketchHost);
        if (control == nullptr || row.controlKind == blankKind)
        {
            // A blank control only holds the parameter's place, so that entry
            // i stays the control of parameter i: no rectangle, container,
            // tab position or connections. A kind without a control of its
            // own gets one too.
            controls.push_back (control != nullptr ? control : std::make_shared<KRTBlankControl> (parameter, i));
            continue;
        }
        const auto& b = row.bounds;
        control->setBounds ((int) b.getX(), (int) b.getY(), (int) b.getWidth(), (int) b.getHeight());
        byTab.emplace (row.tabIndex, control);
        if (row.controlKind == 12)
        {
            control->setInterceptsMouseClicks (false, false);
            control->setWantsKeyboardFocus (TLM0029LoudnessControls::takesKeys (i));
            sketchHost.components.push_back (control);
        }
        else
        {
            control->popupSignal.connectWithArgs (&KRTPopupMenuHandler::setPopupShowing, this, ArgPlaceholder<1>());
            control->abSignal.connectWithArgs (&KRTToolbarActions::handleABAction, &toolbarActions, ArgPlaceholder<1>());
        }
        controls.push_back (control);
    }

    for (const auto& [tab, control] : byTab)
    {
        const QZParameter& row = control->getRow();
        KRTMetaComponent* container = nullptr;
        if (row.pane == 0)
            container = &mainArea;
        else if (row.pane == 1)
            container = &sidebar;
        else if (row.pane == 2 || row.pane == 3)
            container = &advancedContainer;
        else if (row.pane == 4)
            container = advancedPages.at ((std::size_t) row.page).get();
        if (container == nullptr)
            continue;
        // Rows are in window coordinates: take off the origin of the container
        // and of everything enclosing it below the content container.
        juce::Point<int> origin;
        for (juce::Component* c = container; c != nullptr && c != &contentContainer; c = c->getParentComponent())
            origin += c->getPosition();
        control->setTopLeftPosition (control->getPosition() - origin);
        container->addKRTComponent (control, true);
    }

    const bool doubleClickEntry = prefs.doubleClickKeyEntry.value == KRTUserPrefs::DoubleClickKeyEntry::DoubleClick;
    for (const auto& control : controls)
    {
        const auto kind = control->getRow().controlKind;
        control->keyEntryOnDoubleClick.store (doubleClickEntry ? 1 : 0);
        control->setMouseClickGrabsKeyboardFocus (! doubleClickEntry);
        control->scrollEnabled.store ((kind == 0 || kind == 6 || kind == 13) && prefs.scrolling.value == KRTUserPrefs::Scrolling::On);
        control->tooltipsEnabled.store (prefs.tooltips.value == KRTUserPrefs::Tooltips::On);
        control->coarseByDefault.store (prefs.granularity.value == KRTUserPrefs::Granularity::Coarse ? 1 : 0);
    }
    updateControlDisplayPrefs();
}

void KRTAudioProcessorEditor::updateControlDisplayPrefs()
{
    KRTControl::DisplayPrefs display;
    display.language = interfaceLanguage();
    display.darkMode = resolvedDarkMode() == KRTUserPrefs::DarkMode::On ? 1 : 0;
    display.hoverMarkers = prefs.hoverMarkers.value == KRTUserPrefs::HoverMarkers::On;
    for (const auto& control : controls)
        control->setDisplayPrefs (display);
}

void KRTAudioProcessorEditor::updateParameter (unsigned index, float value, bool)
{
    KRTControl& control = *controls.at (index);
    const bool changed = ! (control.getCurrentValue() == value);
    control.setCurrentValue (value);

    if (sketchHost.values.at (index).exchange (value) != value)
        sketchHost.valuesChanged.exchange (true);

    const float raw = TLM0029PercentageToParameterFloatValue (index, value);
    hud->followParameter (index, value);

    // The alternatives on one rectangle: the value picks the one shown.
    const QZParameter& row = control.getRow();
    const auto& show = row.lockSourceGroups;
    const auto& hide = row.lockTargetGroups;
    if (! show.empty() && ! hide.empty() && raw >= 0.0f && raw < (float) std::min (show.size(), hide.size()))
    {
        const auto v = (std::size_t) raw;
        for (const auto k : hide[v])
            controls[k]->setVisible (false);
        for (const auto k : show[v])
            controls[k]->setVisible (true);
    }

    if (! row.dimmedByValue.empty())
    {
        const auto found = row.dimmedByValue.find (raw);
        for (const auto k : row.dimTargets)
            controls[k]->setDisabledBy (index, found != row.dimmedByValue.end() && lists (found->second, k));
    }

    if (processor.presetController != nullptr)
        processor.presetController->PossibleDirtyChange (TLMChecked<unsigned> (index), TLMChecked<float> (value));

    // A value that changes behind the closed pane blinks the button that opens it.
    if (changed && ! advancedPaneOpen && (row.pane == 2 || row.pane == 3))
        if (auto* button = taskButtons->getButton (QZTaskAdvancedPane))
            button->painter->animations.at (1).start();
}

void KRTAudioProcessorEditor::hudValueChanged (unsigned index, float value)
{
    processor.parameters.at (index)->setValueNotifyingHost (value);
}

std::unique_ptr<juce::ComponentTraverser> KRTAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<KRTKeyboardFocusTraverser> (*this, controls, advancedPaneOpen);
}

void KRTAudioProcessorEditor::updateFocusRing()
{
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || ! contentContainer.isParentOf (focused) || ! focused->isShowing())
    {
        focusRingLayer->setRing (nullptr);
        return;
    }
    const auto origin = contentContainer.getLocalPoint (focused, juce::Point<float>());
    focusRingLayer->setRing (KRTFocusRingParent::ringFor (*focused, juce::AffineTransform::translation (origin)));
}
