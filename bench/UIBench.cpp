// What the plug-in's window costs at 60 Hz: the test tree at the window's
// base size (870 x 372), one editor tick (update, frame description, hand-
// over) and one render frame (three passes, compositing, glFinish) per
// 16.7 ms, in process CPU time (the GL driver's threads included), printed
// as a share of one core. Two cases: a still tree, and one component
// repainted every frame; and the toolkit's own share, without the driver's
// draws. Needs an X display with GLX (xvfb-run with Mesa).
// Each figure is the best of several repetitions, to keep a shared
// machine's noise out.
#include "skia/GLTestContext.h"
#include "ui/KRTRenderer.h"
#include "ui/TLMTripleBuffer.h"

#include "plugin/KRTTestTree.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{
using Description = std::vector<KRTSkiaComponent::Scaffold::ScaffoldWithData>;

constexpr int kWidth = 870, kHeight = 372;
constexpr int kFramesPerRun = 120;
constexpr int kRepetitions = 5;

double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

struct Window
{
    Window()
    {
        tree.setBounds(0, 0, kWidth, kHeight);
        tree.setVisible(true);
        target->CreateTexture();
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    ~Window()
    {
        target->Release();
        renderer->ReleaseAll();
    }

    void tick()
    {
        tree.update(false);
        frames.staged.clear();
        KRTSkiaComponent::buildScaffoldCollection(frames.staged, &tree, {});
        frames.performUpdate();
    }

    void frame()
    {
        KRTRenderer* renderer = drawing ? this->renderer.get() : &drawless;
        const Description& description = *frames.readLatest();
        renderer->StartFrame(target.get());
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        KRTSkiaComponent::Scaffold::RenderDescription(description, renderer);
        renderer->EndFrame();
        glFinish();
    }

    // A renderer without a program: the toolkit's own work, no driver draws.
    struct Drawless : KRTRenderer
    {
    };

    KRTTestTree tree;
    TLMTripleBuffer<Description> frames;
    bool drawing = true;
    Drawless drawless;
    std::unique_ptr<KRTRenderer> renderer = KRTRenderer::MakeRenderer();
    std::shared_ptr<KRTRenderTarget> target = std::make_shared<KRTRenderTarget>(true, KRTVec2 {}, (float) kWidth, (float) kHeight);
};

enum class Part { both, tick, render };

// Best CPU seconds per window frame (tick, render or both) over the repetitions.
double secondsPerFrame(Window& window, bool repaintEveryFrame, Part part = Part::both)
{
    double best = 1e9;
    for (int r = 0; r < kRepetitions; ++r)
    {
        const double start = cpuSeconds();
        for (int f = 0; f < kFramesPerRun; ++f)
        {
            if (repaintEveryFrame)
                static_cast<KRTSkiaComponent*>(window.tree.getChildComponent(3))->skiaRepaint();
            if (part != Part::render)
                window.tick();
            if (part != Part::tick)
                window.frame();
        }
        best = std::min(best, (cpuSeconds() - start) / kFramesPerRun);
    }
    return best;
}
} // namespace

int main()
{
    std::string error;
    auto gl = GLTestContext::Create(error);
    if (gl == nullptr)
    {
        std::fprintf(stderr, "ui_bench: no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    Window window;
    for (int i = 0; i < 10; ++i) // textures, targets and slots made
    {
        window.tick();
        window.frame();
    }

    std::printf("The window's test tree, %d x %d, at 60 Hz (process CPU time, best of %d runs of %d frames)\n", kWidth,
                kHeight, kRepetitions, kFramesPerRun);
    for (bool repaint : { false, true })
    {
        const double seconds = secondsPerFrame(window, repaint);
        std::printf("  %-34s %8.3f ms per frame  %6.2f%% of one core  (budget 10%%: %s)\n",
                    repaint ? "one component repainted per frame" : "still tree", seconds * 1e3, seconds * 60.0 * 100.0,
                    seconds * 60.0 < 0.10 ? "within" : "over");
    }
    const double tick = secondsPerFrame(window, false, Part::tick), render = secondsPerFrame(window, false, Part::render);
    window.drawing = false;
    const double own = secondsPerFrame(window, true, Part::render);
    std::printf("  of the still tree: editor tick %.3f ms, render frame %.3f ms (compositing in the GL driver included)\n",
                tick * 1e3, render * 1e3);
    std::printf("  toolkit alone, one repaint per frame, no driver draws: %.3f ms, %.2f%% of one core\n", own * 1e3,
                own * 60.0 * 100.0);
    std::printf("  (with Mesa's software rasteriser the compositing runs on the CPU too; a GPU takes it over)\n");
    return 0;
}
