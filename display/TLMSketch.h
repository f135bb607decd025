#pragma once

#include "KRTLanguage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class SkCanvas;
class SkRRect;
class SkiaCanvasWithBackingTexture;
struct QZSketch;

/**
 * A drawn element of the product display: a fixed rectangle from the product's
 * sketch table, a Skia background redrawn into its own backing texture only
 * when it is marked for redraw, an optional OpenGL step, and hooks for mouse,
 * keys, focus, language, theme and reset.
 *
 * Everything runs on the OpenGL render thread, the mouse and key hooks on the
 * message thread under the sketch host's lock. Nothing here allocates after
 * construction except the backing, which the render callback makes.
 */
class TLMSketch
{
public:
    /** The audio settings a display and its widgets are built for. */
    struct AudioParams
    {
        std::uint32_t blockSize = 0;             ///< the host's maximum block size, frames
        std::uint32_t processingBlockSize = 0;   ///< block size over the DSP's rate divisor (when not 0)
        double sampleRate = 0.0;                 ///< the host's sample rate, Hz
        double processingSampleRate = 0.0;       ///< sample rate over the rate divisor (when not 0)
        std::uint32_t numInputs = 0;             ///< main input channels
        std::uint32_t numOutputs = 0;            ///< main output channels
        std::uint32_t latency = 0;               ///< the DSP's latency, samples; 0 in the provisional display
    };

    /** The window settings handed to the display. */
    struct VisualParams
    {
        std::int32_t width = 870;   ///< base width of the display, units
        std::int32_t height = 372;  ///< base height, units
        bool gpuDrawing = false;    ///< Skia draws on the GPU (else into memory, then uploaded)
    };

    /** What a mouse event handed to the display is. */
    enum MouseEventType : std::int32_t { MouseEnter = 0, MouseExit = 1, MouseDown = 2, MouseUp = 3, MouseMove = 4, MouseDrag = 5 };

    /** The pass a `shouldDraw` question is asked for. */
    enum Layer : std::int32_t { TextureLayer = 0, OpenGLLayer = 1 };

    /** The ring the render callback draws around the key sketch; all zero
        for none. */
    struct FocusRingData
    {
        std::uint32_t colour = 0;           ///< ARGB
        juce::Rectangle<float> area;        ///< sketch units
        float cornerSize = 0.0f;
    };

    /** What the OpenGL pass hands to `draw`: the context's rendering scale and
        the sketch's rectangle measured from the bottom of the viewport, as GL
        counts (base units). */
    struct GLDrawContext
    {
        float renderingScale = 1.0f;
        juce::Rectangle<float> sketchArea;
    };

    /** A (parameter index, normalised value) change a sketch reports from a
        mouse event. */
    using ParameterChanges = std::vector<std::pair<unsigned, float>>;

    /** A sketch of row `sketchId` of the product's sketch table; an unknown
        id throws std::out_of_range. */
    explicit TLMSketch (std::int32_t sketchId);
    virtual ~TLMSketch();

    TLMSketch (const TLMSketch&) = delete;
    TLMSketch& operator= (const TLMSketch&) = delete;

    /** Once per drawn frame with the seconds since the previous one (1/60
        for the first). Nothing here. */
    virtual void prepareForDrawing (float frameSeconds);
    /** The OpenGL step. Nothing here; a sketch whose step draws sets
        `hasOpenGLStep`. */
    virtual void draw (GLDrawContext& context);
    /** Lets go of the backing's GPU objects. Render thread, context current. */
    virtual void releaseResources();
    /** The focus ring; none here. */
    virtual FocusRingData getFocusRingData();
    /** A mouse event in sketch coordinates; true when taken. A sketch that
        takes it may append parameter changes. Not taken here. */
    virtual bool mouseEvent (MouseEventType type, const juce::MouseEvent& event, ParameterChanges& changes);
    /** A key press while this is the key sketch; false here. */
    virtual bool sketchKeyPressed (const juce::KeyPress& key);
    /** Draws the background in base units. Nothing here. */
    virtual void updateSkiaBackground (SkCanvas* canvas);
    /** Forgets what the sketch shows. Nothing here. */
    virtual void reset();
    /** Stores the interface language and marks for redraw. */
    virtual void setLanguage (KRTLanguage::Language value);
    /** Stores the theme (true: dark) and marks for redraw. */
    virtual void setDarkMode (bool dark);
    /** Stores the keyboard focus index (no redraw). */
    virtual void setFocus (int index);
    /** True unless the row hides the sketch while metering is off and it is. */
    virtual bool shouldDraw (Layer layer);

    /** The background must be drawn again before the next composite. */
    void markForRedraw() noexcept { needsRedraw = hasSkiaBackground; }
    /** Nothing of the background shows outside `area` from now on (sketch
        units; the radius of its upper-left corner rounds every corner): the
        inside of the border line of the window's panel that the sketch
        stands in, where the sketch's rectangle reaches over that line or
        past the panel. An empty area lifts the limit. */
    void setClipArea (const SkRRect& area);
    /** The area set last; empty for none. */
    SkRRect clipArea() const;
    /** Limits drawing on `canvas` (sketch units) to the clip area, if any;
        the caller saves and restores the canvas. */
    void clipToArea (SkCanvas* canvas) const;

    const std::int32_t sketchId;
    const QZSketch* const description;  ///< its row; constant for the program's life
    const bool inSidebar;               ///< the row lies wholly inside the sidebar
    bool hasSkiaBackground = true;
    bool hasOpenGLStep = false;         ///< `draw` draws: the window draws its rectangle again every frame
    float costSmoothing = 0.7356422f;   ///< factor of the drawing cost's running mean
    bool needsRedraw = false;
    std::int32_t drawOrder = 0;         ///< −10 backgrounds, 10 foreground readouts, 0 others
    KRTLanguage::Language language = KRTLanguage::None;
    bool darkMode = false;
    bool meteringEnabled = true;
    std::int32_t focus = -1;
    std::shared_ptr<SkiaCanvasWithBackingTexture> backing;  ///< made by the render callback
    float drawingCost = 0.0f;           ///< running mean of the background's drawing time, ms
    bool refreshDue = false;            ///< a readout may repaint its text at the next draw

private:
    // The clip area apart from the Skia type, which the plug-in model (a user
    // of the audio settings above) does not see.
    juce::Rectangle<float> clipBounds;  ///< empty: no limit
    float clipRadius = 0.0f;
};
