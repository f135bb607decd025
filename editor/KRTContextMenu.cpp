/*
 * Builds the editor's right-click menu in three static steps whose data flows one into the next.
 * findTarget maps a click to a parameter control, to the display element of a sketch control, or
 * to a head-up display cell. gather reads the lock flag, the control's enablement and the preset
 * texts for that target from the processor. build turns the Target and State into a KRTPopupMenu.
 * No state is kept between calls: each step hands plain structs to the next.
 */
#include "KRTContextMenu.h"

#include "KRTAudioProcessor.h"
#include "KRTControl.h"
#include "KRTHelpers.h"
#include "KRTMenuId.h"
#include "KRTPresetController.h"
#include "QZParameter.h"
#include "QZProductTables.h"

namespace
{
// Controls whose row has this kind get sketch handling in findTarget: a hit on their own shape
// wins at once, while a click only inside their bounds records a fallback target.
constexpr std::int32_t kSketchControlKind = 12;

// True only when c and every ancestor are enabled; gather checks for a null control before calling
// this.
bool enabledWithParents (const juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;
    return true;
}

// A plain parameter target: the header is the parameter's name, there is no sketch id, and
// fromSketchHit stays false.
KRTContextMenu::Target parameterTarget (unsigned index, KRTComponent* component)
{
    KRTContextMenu::Target target;
    target.info.component = component;
    target.info.parameter = index;
    target.header = QZ_Parameters[index].name;
    return target;
}
} // namespace

// Index 0 and indices past the table are never lockable; any other parameter is lockable only when
// its lockSourceGroups list is empty.
bool KRTContextMenu::canBeLocked (unsigned index)
{
    return index != 0 && index < QZParameterCount && QZ_Parameters[index].lockSourceGroups.empty();
}

KRTContextMenu::Target KRTContextMenu::findTarget (const ContextMenuData& data, const std::array<KRTControl*, QZParameterCount>& controls)
{
    // clicked is null when the component is not a KRTComponent, but the search below still runs
    // for such a component.
    KRTComponent* clicked = dynamic_cast<KRTComponent*> (data.component);
    Target found;
    found.info.component = clicked;
    if (data.component != nullptr)
    {
        for (unsigned i = 0; i < QZParameterCount; ++i)
        {
            KRTControl* control = controls[i];
            if (control == nullptr || ! control->isShowing())
                continue;
            // Converts the click into this control's coordinates so that the shape test and the
            // bounds test both use them.
            const auto p = control->getLocalPoint (data.component, data.position);
            const bool inside = p.x >= 0 && p.y >= 0 && p.x < control->getWidth() && p.y < control->getHeight();
            if (control->getRow().controlKind == kSketchControlKind)
            {
                // A hit on the sketch's own shape returns at once with fromSketchHit set, which
                // makes build leave out the lock item.
                if (control->hitTest (p.x, p.y))
                {
                    found = parameterTarget (i, clicked);
                    found.fromSketchHit = true;
                    return found;
                }
                // Inside the bounds but off the shape: the element becomes the fallback and the
                // scan goes on, so a later plain control can still return first, and a later
                // sketch box overwrites this fallback.
                if (inside)
                {
                    const QZSketch& element = QZ_Sketches.at (control->getRow().sketchId);
                    found = {};
                    found.info.component = clicked;
                    if (! element.controlParameters.empty())
                        found.info.parameter = element.controlParameters.front();
                    found.info.sketch = element.id;
                    found.header = element.name;
                }
                continue;
            }
            if (inside)
                return parameterTarget (i, clicked);
        }
        // A fallback element with no control parameters leaves parameter absent, so the search
        // falls through to the HUD cells.
        if (found.info.parameter.isValid())
            return found;
    }

    // The HUD cells are tested against the position as given, without conversion; the first cell
    // that contains it and has an in-range index wins.
    const auto point = data.position.toFloat();
    for (const QZHudCell& cell : QZ_HUD.cells)
        if (cell.bounds.contains (point) && cell.parameterIndex < QZParameterCount)
            return parameterTarget (cell.parameterIndex, clicked);
    // Still carries the clicked component and possibly a sketch id whose parameter is absent,
    // which build treats as having no target.
    return found;
}

KRTContextMenu::State KRTContextMenu::gather (const Target& target, const KRTAudioProcessor& processor,
                                              const std::array<KRTControl*, QZParameterCount>& controls, const juce::String& languageTitle)
{
    State state;
    state.languageTitle = languageTitle;
    if (target.info.parameter.isValid())
    {
        const unsigned index = target.info.parameter.get();
        state.locked = processor.pluginState.getParameterLockStates().at (index);
        // A parameter with no control keeps reset enabled; otherwise reset follows the control and
        // all its parents.
        state.resetEnabled = controls.at (index) == nullptr || enabledWithParents (controls.at (index));
    }

    juce::String name;
    // Looks up the preset whose uuid equals the stored LastPresetRecorded attribute; with no
    // element, no controller or no match the name stays empty but is still quoted.
    if (const auto element = processor.pluginState.getElement())
    {
        const juce::String last = element->getStringAttribute ("LastPresetRecorded");
        if (const auto& controller = processor.presetController)
            for (const auto& preset : controller->presets)
                if (preset.uuid == last)
                {
                    name = preset.name;
                    break;
                }
    }
    state.quotedPresetName = KRTHelpers::wrapWithCurlyQuotes (name);
    if (const auto& controller = processor.presetController)
    {
        state.presetDirty = controller->isDirty;
        const auto selection = controller->currentSelection;
        // A selection index past the end of the list counts as not factory.
        state.factorySelection = selection.isValid() && selection.get() < controller->presets.size()
                                 && controller->presets[selection.get()].source == PresetSource::Factory;
    }
    return state;
}

KRTPopupMenu KRTContextMenu::build (const Target& target, const State& state, const SubMenus& subMenus)
{
    KRTPopupMenu menu;
    if (target.info.parameter.isValid())
    {
        const unsigned index = target.info.parameter.get();
        menu.addHeader (target.header);
        menu.addItem (KRTMenuId::encode (KRTMenuId::ShowInManual, 0), "Show in Plugin Manual");
        bool several = false;
        // A targeted element driving two or more parameters switches the reset label to the
        // plural.
        if (target.info.sketch.isValid())
            several = QZ_Sketches.at (target.info.sketch.get()).controlParameters.size() >= 2;
        menu.addItem (KRTMenuId::encode (KRTMenuId::ResetValue, 0), several ? "Reset to Factory Default Values" : "Reset to Factory Default Value",
                      state.resetEnabled);
        // Lock is left out for parameters that cannot be locked and for direct hits on a sketch's
        // shape.
        if (canBeLocked (index) && ! target.fromSketchHit)
            menu.addItem (KRTMenuId::encode (KRTMenuId::Lock, 0), "Lock When Switching Presets", true, state.locked);
        menu.addSeparator();
    }

    menu.addHeader ("Plugin Settings");
    menu.addItem (KRTMenuId::encode (KRTMenuId::CopyURL, 0), "Copy as URL to Clipboard");
    menu.addItem (KRTMenuId::encode (KRTMenuId::PasteURL, 0), "Paste From Clipboard");
    menu.addItem (KRTMenuId::encode (KRTMenuId::FactoryReset, 0), "Reset to Factory Defaults");
    menu.addSeparator();

    menu.addHeader ("Presets");
    // Resetting to the preset needs unsaved changes; updating it also needs a selection that is
    // not a factory preset.
    menu.addItem (KRTMenuId::encode (KRTMenuId::ReloadPreset, 0), "Reset to " + state.quotedPresetName + " Preset", state.presetDirty);
    menu.addItem (KRTMenuId::encode (KRTMenuId::UpdatePreset, 0), "Update " + state.quotedPresetName + " Preset",
                  state.presetDirty && ! state.factorySelection);
    menu.addItem (KRTMenuId::encode (KRTMenuId::CreatePreset, 0), "Create New Preset");
    menu.addSeparator();

    menu.addHeader ("General");
    // An empty filler yields an empty submenu instead of throwing std::bad_function_call.
    const auto subMenu = [] (const std::function<void (KRTPopupMenu&)>& fill) {
        KRTPopupMenu sub;
        if (fill)
            fill (sub);
        return sub;
    };
    // The language submenu appears only when at least two languages are supported.
    if (QZ_LanguageSupport.size() >= 2)
        menu.addSubMenu (state.languageTitle, subMenu (subMenus.language));
    menu.addSubMenu ("Preferences", subMenu (subMenus.preferences));
    menu.addSubMenu ("Diagnostics", subMenu (subMenus.diagnostics));
    menu.addSeparator();
    menu.addItem (KRTMenuId::encode (KRTMenuId::Manual, 0), "Read Quarvel Manual");
    return menu;
}
