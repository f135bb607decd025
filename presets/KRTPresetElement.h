#pragma once

#include "KRTComponent.h"
#include "KRTParagraph.h"
#include "KRTPreset.h"
#include "KRTSignals.h"
#include "TLMAtomicSharedPtr.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class KRTPresetController;

/**
 * One preset row of the preset browser: the preset's name and note (laid out
 * by its section header), the selection highlight and the default mark.
 * Every press, drag step and release goes to the header through
 * `rowMouseSignal`; the row itself changes nothing. Message thread; the
 * painter draws on the render thread from atomically published values.
 */
class KRTPresetElement : public KRTComponent, public KRTSignals::Trackable
{
public:
    /** Draws the highlight, the default mark and the text. */
    class Painter : public PainterBase
    {
    public:
        Painter (KRTSkiaScaffold* scaffold, std::uint32_t ownIndex, std::uint32_t selection, std::uint32_t favorite);
        /** Render thread; allocates only inside the drawing layer. */
        void skPaint (SkCanvas* canvas) override;

        TLMAtomicSharedPtr<KRTParagraph> graf; ///< laid out by the header; never changed once stored
        const std::uint32_t ownIndex;
        std::atomic<std::uint32_t> selectionIndex;
        std::atomic<std::uint32_t> favoriteIndex;
    };

    /** A row for `preset`, at flat index `index` of the controller's list. */
    KRTPresetElement (std::shared_ptr<KRTPresetController> controller, KRTPreset preset, std::uint32_t index);
    ~KRTPresetElement() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    /** Handles no key: they go on to the list and the view. */
    bool keyPressed (const juce::KeyPress&) override { return false; }
    /** Forgets the cached layout, so the header lays the text out again. */
    void resized() override;

    /** Slot of the controller's modified signal: re-evaluates the row's
        modified flag; a change drops the layout and repaints. */
    void dirtyChanged();
    /** Slot of the controller's selection signal. */
    void setCurrentPresetIndex (unsigned index);
    /** Slot of the controller's default-preset signal. */
    void setCurrentFaveIndex();

    /** Press and drag steps (false) and the release (true), with the uuid. */
    KRTSignals::Signal<void (std::string, const juce::MouseEvent&, bool)> rowMouseSignal;

    std::shared_ptr<KRTPresetController> controller;
    const KRTPreset preset;
    int layoutWidth = 0;  ///< width of the cached layout; 0: none
    int textHeight = 0;   ///< height of that layout in pixels
    const std::uint32_t index;
    bool modified = false;
    std::shared_ptr<Painter> painter;

private:
    bool isModifiedNow() const;
};
