#pragma once

#include "KRTMetaComponentWithBackground.h"
#include "KRTPresetElement.h"
#include "KRTShapedText.h"
#include "KRTSignals.h"
#include "KRTTextButton.h"
#include "TLMChecked.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KRTPresetController;

/**
 * One section of the preset browser: a 20-pixel title bar with a disclosure
 * button and the section name, the section's rows below it, and in a user
 * section an overlay that shows the drop marker while a row is dragged.
 * Opens and closes the section (the open flag lives in the controller), lays
 * its rows' text out for a width, and turns row mouse events into selection,
 * the right-click menu and drag reordering.
 * Message thread; painters on the render thread.
 */
class KRTHeaderElement : public KRTMetaComponentWithBackground, public KRTSignals::Trackable
{
public:
    /** Draws the title bar, its gradient and the section's edge lines. */
    class Painter : public PainterBase
    {
    public:
        explicit Painter (KRTSkiaScaffold* scaffold);
        void skPaint (SkCanvas* canvas) override;

        std::atomic<bool> open { false };
        bool lastSection = false; ///< fixed before the painter is installed
        KRTShapedText name;       ///< shaped before the painter is installed
    };

    /** The transparent drag overlay over the rows of a user section. */
    class DraggableElement : public KRTComponent
    {
    public:
        /** Strokes the drop marker across the overlay. */
        class Painter : public PainterBase
        {
        public:
            explicit Painter (KRTSkiaScaffold* scaffold);
            void skPaint (SkCanvas* canvas) override;

            std::atomic<int> markerY { 0 };
            std::atomic<bool> markerVisible { false };
        };

        explicit DraggableElement (std::vector<std::shared_ptr<KRTPresetElement>> rows);
        ~DraggableElement() override;

        /** Back to idle: not dragging, marker and overlay hidden. */
        void reset();

        bool dragging = false;
        std::uint32_t draggedRow = 0;
        std::int32_t dragDistance = 0;
        std::vector<std::shared_ptr<KRTPresetElement>> rows;
        std::shared_ptr<Painter> painter;
    };

    /** The header of section `section` of `controller`, with its rows. */
    KRTHeaderElement (unsigned section, std::shared_ptr<KRTPresetController> controller);
    ~KRTHeaderElement() override;

    /** Flips the section's open flag in the controller and applies it. */
    void toggleSectionOpenness();
    /** Slot of the controller's section-opened signal. */
    void handleHeaderOpennessChange (unsigned section);
    /** Lays the rows out for `width`, sizes the header and returns its
        height: 21 closed, 22 plus each row's text height + 3 open. */
    int getHeightForWidth (int width);
    /** Slot of every row's mouse signal: right-click menu, selection, drag. */
    void presetMouseEvent (std::string uuid, const juce::MouseEvent& e, bool isMouseUp);

    /** Toggles the section. */
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void resized() override;
    bool update (bool force) override;

    /**
     * The drop slot of a drag: with the rows' tops and heights in header
     * coordinates, the dragged row `d` and the vertical drag distance `dy`,
     * the row index before which the dragged row would land (the row count
     * for after the last row); invalid when it would stay where it is or lies
     * below the middle of the last row.
     */
    static TLMChecked<unsigned> dropSlot (const std::vector<juce::Range<int>>& rows, unsigned d, int dy);

    /** Where a preset dropped at `slot` goes in the file, by uuid: before
        the returned preset, or after it when `after` (the slot is past the
        last row). `uuids` are the section's listed presets in order. */
    static std::pair<std::string, bool> dropAnchor (const std::vector<std::string>& uuids, unsigned d, unsigned slot);

    KRTSignals::Signal<void()> heightChangedSignal;
    KRTSignals::Signal<void (std::string)> presetRightClickSignal;
    /** A direct edit of the user file failed: the text for the user. */
    KRTSignals::Signal<void (juce::String)> editFailedSignal;

    std::shared_ptr<KRTPresetController> controller;
    const unsigned section;
    bool factory = false;
    std::uint32_t firstIndex = 0;
    KRTTextButton disclosure;
    std::vector<std::shared_ptr<KRTPresetElement>> rows;
    std::shared_ptr<DraggableElement> overlay;
    std::shared_ptr<Painter> painter;

private:
    void applyOpenness (bool open);
    bool isOpen() const;
    std::vector<juce::Range<int>> rowSpans() const;
    void updateMarker();
};
