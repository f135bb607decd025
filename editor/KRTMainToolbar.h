#pragma once

#include "KRTParameterManager.h"
#include "KRTToolbar.h"

/**
 * The preset bar under the main display: undo, redo, previous preset, the
 * preset name, next preset and the A/B buttons. It shows what the model
 * announces (availability of undo and redo, the selected preset's name and
 * modified mark, the A/B position); what a click does belongs to
 * `KRTToolbarActions`. Message thread only.
 */
class KRTMainToolbar : public KRTToolbar
{
public:
    /** The bar of the preset-bar section; no name, not modified. Allocates. */
    KRTMainToolbar();
    ~KRTMainToolbar() override;

    /** Restyles every button, then re-applies the A/B state and the name. */
    void lookAndFeelChanged() override;

    /** Shows which snapshot is current (A for 0, B otherwise) and names the
        copy direction in the copy button's tooltip. No pulse. Allocates. */
    void setABState (KRTParameterManager::ABState state);

    /** Stores `name` and shows it, centred, on the presets button in the
        upright face, or in the slanted face while the preset is modified;
        with `pulse` the button pulses. Allocates. */
    void setPresetName (const juce::String& name, bool pulse);

    /** Stores the modified mark and redraws the name without a pulse. */
    void setPresetDirty (bool modified);

    /** Undo and redo show (value 1) or fade and ignore clicks (value 0). */
    void updateUndoRedoEnable (bool undoPossible, bool redoPossible);

    /** The name last shown. */
    const juce::String& getPresetName() const noexcept { return presetName; }
    /** The modified mark last shown. */
    bool isPresetDirty() const noexcept { return presetDirty; }

private:
    juce::String presetName;
    bool presetDirty = false;
};
