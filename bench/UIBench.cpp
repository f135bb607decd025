// What the plug-in's window costs at 60 Hz, in two parts.
//
// The toolkit: the test tree at the window's base size (870 x 372), one
// editor tick (update, frame description, hand-over) and one render frame
// (three passes, compositing, glFinish) per 16.7 ms, in process CPU time
// (the GL driver's threads included), printed as a share of one core. Two
// cases: a still tree, and one component repainted every frame; and the
// toolkit's own share, without the driver's draws.
//
// The product: the real window of the built plug-in in the project's host
// (tlm-vsthost editor: audio in real time, the window idled at 60 Hz), with
// noise and with silence, the advanced pane closed and open, at host scales
// 1 and 2, as the whole host process's CPU time per second (cores, the GL
// driver's threads included) while the window runs. Given a second plug-in
// (`ui_bench [plugin.so [baseline.so]]`, say one built from an older
// commit), the same is measured for it in the same run and the ratio printed.
//
// Needs an X display with GLX (xvfb-run with Mesa). Each figure is the best
// of several repetitions, to keep a shared machine's noise out.
#include "skia/GLTestContext.h"
#include "ui/KRTRenderer.h"
#include "ui/TLMTripleBuffer.h"

#include "plugin/KRTTestTree.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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
#if defined(TLM_VSTHOST) && defined(TLM_PLUGIN_SO)
// The product window in the host: one configuration, measured once.
struct WindowCase
{
    const char* name;
    bool noise;
    bool pane;
    int scale;
};

constexpr WindowCase kWindowCases[] = {
    { "noise, pane closed, 100 %", true, false, 1 }, { "silence, pane closed, 100 %", false, false, 1 },
    { "noise, pane open, 100 %", true, true, 1 },    { "silence, pane open, 100 %", false, true, 1 },
    { "noise, pane closed, 200 %", true, false, 2 }, { "silence, pane closed, 200 %", false, false, 2 },
    { "noise, pane open, 200 %", true, true, 2 },    { "silence, pane open, 200 %", false, true, 2 },
};
constexpr double kSettleSeconds = 6.0;   // the window opens, the meters fill and settle
constexpr double kMeasureSeconds = 4.0;
constexpr int kWindowRepetitions = 2;

// User and system CPU seconds of process `pid` so far; negative when gone.
double processCpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1.0;
    // Fields after the command name (which may hold spaces): state is field 3,
    // utime and stime are fields 14 and 15.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
    {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return (double) (utime + stime) / (double) sysconf(_SC_CLK_TCK);
}

// Cores the host process uses while `plugin`'s window runs `c`; negative
// when the host could not be run.
double windowCores(const std::string& plugin, const WindowCase& c)
{
    // Preferences of its own: the pane's state, the light theme.
    char folder[] = "/tmp/tlm-ui-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return -1.0;
    const std::string home = folder, config = home + "/config";
    mkdir(config.c_str(), 0700);
    mkdir((config + "/Tallowmere").c_str(), 0700);
    std::ofstream(config + "/Tallowmere/com.tallowmere.json") << "{\"DarkMode\": 0}\n";
    std::ofstream(config + "/Tallowmere/com.tallowmere.0029.json") << "{\"AlwaysOpenAdvPane\": " << (c.pane ? 1 : 0) << "}\n";

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0)
            environment.push_back(entry);
    }
    environment.push_back("HOME=" + home);
    environment.push_back("XDG_CONFIG_HOME=" + config);
    environment.push_back("XDG_DATA_HOME=" + home + "/data");
    std::vector<std::string> arguments = { TLM_VSTHOST, "editor", plugin, "--seconds",
                                           std::to_string(kSettleSeconds + kMeasureSeconds + 1.0) };
    if (c.noise)
        arguments.insert(arguments.end(), { "--signal", "noise" });
    if (c.scale != 1)
        arguments.insert(arguments.end(), { "--scale", std::to_string(c.scale) });

    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> p;
        for (auto& t : texts)
            p.push_back(t.data());
        p.push_back(nullptr);
        return p;
    };
    auto argv = pointers(arguments), envp = pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, TLM_VSTHOST, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    double cores = -1.0;
    if (spawned == 0)
    {
        std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
        const auto start = std::chrono::steady_clock::now();
        const double before = processCpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureSeconds));
        const double after = processCpuSeconds(pid);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (before >= 0.0 && after >= before)
            cores = (after - before) / wall;
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            cores = -1.0;
    }
    std::system(("rm -rf '" + home + "'").c_str());
    return cores;
}

double bestWindowCores(const std::string& plugin, const WindowCase& c)
{
    double best = -1.0;
    for (int r = 0; r < kWindowRepetitions; ++r)
    {
        const double cores = windowCores(plugin, c);
        if (cores >= 0.0 && (best < 0.0 || cores < best))
            best = cores;
    }
    return best;
}

void measureProductWindow(const std::vector<std::string>& plugins)
{
    std::printf("\nThe product window in the project's host (process CPU while it runs, cores; best of %d runs of %.0f s)\n",
                kWindowRepetitions, kMeasureSeconds);
    for (const auto& plugin : plugins)
        std::printf("  %s: %s\n", &plugin == &plugins.front() ? "plug-in " : "baseline", plugin.c_str());
    std::printf("  %-30s %8s%s\n", "", "cores", plugins.size() > 1 ? "  baseline  ratio" : "");
    for (const auto& c : kWindowCases)
    {
        const double cores = bestWindowCores(plugins.front(), c);
        std::printf("  %-30s %8.3f", c.name, cores);
        if (plugins.size() > 1)
        {
            const double baseline = bestWindowCores(plugins[1], c);
            std::printf("  %8.3f  %5.2f", baseline, baseline > 0.0 ? cores / baseline : 0.0);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}
#endif
} // namespace


int main(int argc, char** argv)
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
    std::fflush(stdout);

#if defined(TLM_VSTHOST) && defined(TLM_PLUGIN_SO)
    std::vector<std::string> plugins = { argc > 1 ? argv[1] : TLM_PLUGIN_SO };
    if (argc > 2)
        plugins.emplace_back(argv[2]);
    measureProductWindow(plugins);
#else
    (void) argc;
    (void) argv;
#endif
    return 0;
}
