#pragma once

// The product display the editor builds on the render thread, until the
// display itself exists: it remembers what it was built for and, with a
// meter channel, registers one sink for the output's sample blocks and draws
// their peak as a bar along the bottom of the main area in its OpenGL pass,
// so that the whole path from the audio thread to the window's pixels shows.

#include "standin/KRTSketchPublic.h"

#include "dsp/MeterData.h"
#include "dsp/MeterMessaging.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

/** A display for one set of audio settings and one meter channel. Render
    thread. */
class KRTTestDisplay : public KRTSketchAbstract
{
public:
    /** Its one element: remembers what it was told. */
    struct Element : TLMSketch
    {
        void setLanguage (std::int32_t value) override { language = value; }
        void setFocus (int index) override
        {
            focus = index;
            ++focusCalls;
        }
        std::int32_t language = -1;
        int focus = -1;
        int focusCalls = 0;
    };

    /** A display for `params` and `channel` (none for the provisional one:
        it registers nothing). Render thread; allocates. */
    static std::shared_ptr<KRTSketchAbstract> make (const TLMSketch::AudioParams& params, std::shared_ptr<MeterMessaging> channel)
    {
        auto display = std::make_shared<KRTTestDisplay>();
        display->sketches.push_back (display->element);
        display->audioParams = params;
        display->meterChannel = channel;
        if (channel != nullptr)
        {
            std::weak_ptr<KRTTestDisplay> weak = display;
            channel->AddMeterSink<SharedMeterTypes::TLMAudioBufferMeter<float>> (
                kBlockMeterId, 0,
                [weak] (const MeterData& record) {
                    if (auto self = weak.lock())
                        self->takeBlock (static_cast<const SharedMeterTypes::TLMAudioBufferMeter<float>&> (record));
                },
                2u, kMaxFrames);
        }
        return display;
    }

    std::shared_ptr<Element> element = std::make_shared<Element>();
    /** How often the pane was opened or closed. */
    int paneChanges = 0;
    void onSetAdvancedPaneOpen() override { ++paneChanges; }

    /** The peak of the last block, 0 to 1 (render thread). */
    float peak = 0.0f;
    /** Frames the display prepared. */
    int preparedFrames = 0;
    /** The last tempo it was told, beats per minute, and how often. */
    double tempo = 0.0;
    int tempoCalls = 0;

    void prepareForDrawing (float) override { ++preparedFrames; }
    void tempoUpdated (double bpm) override
    {
        tempo = bpm;
        ++tempoCalls;
    }

    void drawSketches (juce::OpenGLContext*, bool overlay) override
    {
        using namespace juce::gl;
        if (overlay || meterChannel == nullptr)
            return;
        GLint viewport[4] = {};
        glGetIntegerv (GL_VIEWPORT, viewport);
        const float unit = (float) viewport[3] / 372.0f; // pixels per base unit
        const int width = (int) std::lround (std::min (peak, 1.0f) * 530.0f * unit);
        if (width <= 0)
            return;
        // Base rectangle (4, 312) to (534, 316): y counted from the bottom in GL.
        glEnable (GL_SCISSOR_TEST);
        glScissor ((GLint) std::lround (4.0f * unit), viewport[3] - (GLint) std::lround (316.0f * unit), width,
                   std::max (1, (GLint) std::lround (4.0f * unit)));
        glClearColor (0.41f, 0.30f, 0.50f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        glDisable (GL_SCISSOR_TEST);
    }

private:
    static constexpr int kBlockMeterId = 5;
    static constexpr unsigned kMaxFrames = 8192;

    void takeBlock (const SharedMeterTypes::TLMAudioBufferMeter<float>& block)
    {
        float most = 0.0f;
        for (const float* channel : block.mBuffer->mChannels)
            for (unsigned i = 0; i < block.mFrames; ++i)
                most = std::max (most, std::abs (channel[i]));
        peak = most;
    }
};
