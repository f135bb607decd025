#pragma once

// What fills the plug-in's window until the editor exists: a small tree of
// toolkit components drawn by the render-thread frame path and composited
// by the OpenGL renderer, so that the window, its timer, its render callback
// and input can be exercised end to end by a host.

#include "KRTRenderer.h"
#include "KRTTestTree.h"
#include "TLMTripleBuffer.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <vector>

/**
 * The window's content: the test tree; the key "d" switches dark mode on
 * and off.
 *
 * The 16 ms timer (message thread) updates the tree and hands its frame
 * description to the render thread through a triple buffer; the OpenGL
 * render callback draws the newest description. No exception leaves a
 * callback.
 */
class KRTTestWindow : public juce::Component, private juce::OpenGLRenderer, private juce::Timer
{
public:
    KRTTestWindow();
    ~KRTTestWindow() override;

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The frame description the timer hands to the render thread. */
    struct GPUData
    {
        std::vector<KRTSkiaComponent::Scaffold::ScaffoldWithData> scaffolds;
    };

private:
    void timerCallback() override;
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void renderFrame();

    KRTTestTree tree;
    TLMTripleBuffer<GPUData> frames;
    std::unique_ptr<KRTRenderer> renderer;
    int glObjectsBefore = 0;
    bool failureLogged = false;
    juce::OpenGLContext context;
};
