// tlm-vsthost: loads a VST 2.4 plug-in and drives it like a DAW.
//
//   tlm-vsthost info PLUGIN.so
//       identity and every parameter with its display text
//   tlm-vsthost run PLUGIN.so [--signal noise|sine] [--level dB] [--seconds s]
//                   [--rate Hz] [--block frames] [--set "Name=text"]...
//                   [--apply "Apply Long Term"]
//       runs a test signal through the plug-in in blocks and prints what the
//       plug-in reports: the parameters that changed and the level of its
//       output. With --apply it then presses the trigger (on for one block,
//       off again) and runs the signal a second time, so the output level
//       after the correction shows too.
//   tlm-vsthost editor PLUGIN.so [--seconds s] [--open n] [--png FILE]
//                   [--click X,Y@s]... [--right-click X,Y@s]... [--move X,Y@s]...
//                   [--drag X,Y,X2,Y2@s]... [--key NAME@s]...
//                   [--type TEXT@s]... [--scale F] [--scale-at F@s]... [--instances n]
//                   [--signal noise|sine] [--level dB] [--preroll s] [--set "Name=text"]...
//                   [--wait-pixel X,Y=RRGGBB@s]... [--wait-printed TEXT@s]...
//                   [--wait-file PATH@s]... [--wait-limit s] [--frames FOLDER]
//                   [--slow-frames s] [--failing-framebuffers 0|1] [--x-errors count|strict]
//       opens the plug-in's window as a Linux host does (idle calls about 60
//       times a second while audio runs), sends clicks and keys at the given
//       times of the last opening (an input due before the window's first
//       frame waits for it, and the later inputs and the end move back by the
//       wait; the last opening's end waits for that frame too), writes the
//       window as a PNG before it closes, and opens it n
//       times in all. Positions are window
//       coordinates; the window sits at the screen's origin, so a point
//       outside it reaches the plug-in's pop-up menus. --move only moves the
//       pointer (a hover that opens a submenu). A drag presses at (X, Y),
//       moves to (X2, Y2) in ten steps over 0.3 s and releases 0.1 s later;
//       a key is an X keysym name ("Tab", "Return", "minus", "a"), with a
//       "shift+" prefix for Shift held; --type sends the keys of each
//       character of TEXT (digits, letters, "-", "." and " "). The parameter
//       changes the plug-in reports (gesture begin, value, gesture end) are
//       printed in order, and so are the other top-level windows the
//       plug-in shows and hides ("Popup shown WxH at X,Y", "Popup hidden":
//       its menus). --scale announces a host scale before each
//       opening, --scale-at during the last one; the sizes the plug-in asks
//       for are printed. --instances runs that many instances
//       with their windows side by side (input goes to the first); --signal
//       plays a test signal (looped, --level dB, -12 unless given) instead of silence,
//       --preroll plays s seconds of it through each instance at once
//       before the window first opens (the meters' windows have filled
//       when it shows), and --set sets a parameter by its text before
//       anything plays, as with run. It prints how
//       many of the first window's pixels changed in its last 0.2 s, the
//       first window's size at the end beside the size of the plug-in's
//       own window inside it, and the longest time between two blocks of
//       the first instance's audio.
//       A wait holds every input given after it on the command line (and
//       the end) until the window is in a state, and the times of what is
//       given after it count from it: --wait-pixel until the screen shows
//       that colour at window point X,Y (within 2 steps per channel),
//       --wait-printed until the host has printed a line beginning with TEXT
//       since the input before the wait began (or since the window opened),
//       --wait-file until the file at PATH holds other bytes than when the
//       window opened. The time it waited moves the rest of the run back. A
//       wait that does not hold within --wait-limit seconds (30 unless
//       given) prints "Wait      timed out: ..." and the run ends with
//       status 1. --frames keeps every frame the first window presents in
//       the last opening, from its first (taken from the back buffer as the
//       window's OpenGL context swaps it), and prints one line per frame in
//       order: "Frame     N WxH one colour RRGGBB", or "Frame     N WxH P %
//       differ", the share of its pixels that differ from the last frame of
//       its size that is not of one colour, before the window took another
//       size (the window settled at that size, that time), and writes each
//       frame not of one colour into FOLDER as frame-N.png, but one the same
//       as the last written of its size. It also takes what the screen shows
//       of that window after each idle call and prints it the same way, as
//       "Screen N ..." among the frames in the order they came, against the
//       screen's last picture of its size, that time (screen-N.png).
//       --slow-frames makes each frame of the plug-in's windows that copies
//       a picture into its window take s seconds longer: the copy waits
//       that long first, and --failing-framebuffers 1 makes every
//       framebuffer the plug-in checks incomplete (GLLoader.h). Each host
//       scale call is printed with the time it took, and each window with
//       the longest idle call after its first frame. The X errors that
//       reach the host's handler are counted and printed by kind at the
//       end; with --x-errors strict the first one ends the host, as Xlib's
//       default handler and many toolkits' end a host (EditorSession.h).
#include "EditorSession.h"
#include "GLLoader.h"
#include "TestSignal.h"
#include "VstPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
int usage()
{
    std::fprintf(stderr,
                 "usage: tlm-vsthost info PLUGIN.so\n"
                 "       tlm-vsthost run PLUGIN.so [--signal noise|sine] [--level dB] [--seconds s]\n"
                 "                       [--rate Hz] [--block frames] [--set \"Name=text\"]...\n"
                 "                       [--apply \"Trigger Name\"]\n"
                 "       tlm-vsthost editor PLUGIN.so [--seconds s] [--open n] [--png FILE]\n"
                 "                       [--click X,Y@s]... [--right-click X,Y@s]... [--move X,Y@s]...\n"
                 "                       [--drag X,Y,X2,Y2@s]... [--key NAME@s]...\n"
                 "                       [--type TEXT@s]... [--scale F] [--scale-at F@s]...\n"
                 "                       [--instances n] [--signal noise|sine] [--level dB]\n"
                 "                       [--preroll s] [--set \"Name=text\"]...\n"
                 "                       [--wait-pixel X,Y=RRGGBB@s]... [--wait-printed TEXT@s]...\n"
                 "                       [--wait-file PATH@s]... [--wait-limit s] [--frames FOLDER]\n"
                 "                       [--slow-frames s] [--failing-framebuffers 0|1]\n"
                 "                       [--x-errors count|strict]\n");
    return 2;
}

void printIdentity(VstPlugin& plugin)
{
    bool overflow = false;
    const auto name = plugin.effectName(overflow);
    bool vendorOverflow = false;
    const auto vendor = plugin.vendorString(vendorOverflow);
    const int version = plugin.vendorVersion();
    std::printf("Plug-in   %s by %s, unique ID \"%s\", version %d.%d.%d\n", name.c_str(), vendor.c_str(),
                plugin.uniqueIdText().c_str(), (version >> 16) & 0xff, (version >> 8) & 0xff, version & 0xff);
    std::printf("Channels  %d in, %d out; %d program(s), %d parameters\n", plugin.effect().numInputs,
                plugin.effect().numOutputs, plugin.effect().numPrograms, plugin.numParams());
}

std::vector<std::string> displayAll(VstPlugin& plugin)
{
    std::vector<std::string> texts;
    for (int i = 0; i < plugin.numParams(); ++i)
        texts.push_back(plugin.paramDisplay(i) + (plugin.paramLabel(i).empty() ? "" : " " + plugin.paramLabel(i)));
    return texts;
}

// Runs frames of the signal through the plug-in from offset in blocks, and
// keeps the output's peak and sum of squares per channel.
struct OutputLevel
{
    double peak[2] = { 0, 0 };
    double sumSquares[2] = { 0, 0 };
    size_t frames = 0;
};

void runBlocks(VstPlugin& plugin, const TestSignal& signal, size_t offset, size_t frames, int block, OutputLevel& level)
{
    std::vector<float> inL(block), inR(block), outL(block), outR(block);
    for (size_t done = 0; done < frames;)
    {
        const int n = static_cast<int>(std::min<size_t>(block, frames - done));
        for (int i = 0; i < n; ++i)
        {
            const size_t at = offset + done + i;
            inL[i] = at < signal.left.size() ? signal.left[at] : 0.0f;
            inR[i] = at < signal.right.size() ? signal.right[at] : 0.0f;
        }
        float* inputs[] = { inL.data(), inR.data() };
        float* outputs[] = { outL.data(), outR.data() };
        plugin.process(inputs, outputs, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
            {
                const double x = outputs[c][i];
                level.peak[c] = std::max(level.peak[c], std::fabs(x));
                level.sumSquares[c] += x * x;
            }
        level.frames += n;
        done += n;
    }
}

double toDb(double x) { return x > 0 ? 20.0 * std::log10(x) : -INFINITY; }

void printLevel(const char* title, const OutputLevel& level)
{
    std::printf("\n%s:\n", title);
    for (int c = 0; c < 2; ++c)
    {
        const double rms = level.frames > 0 ? std::sqrt(level.sumSquares[c] / static_cast<double>(level.frames)) : 0.0;
        std::printf("  %-5s peak %7.2f dBFS, RMS %7.2f dBFS\n", c == 0 ? "Left" : "Right", toDb(level.peak[c]), toDb(rms));
    }
}

int info(VstPlugin& plugin)
{
    printIdentity(plugin);
    plugin.open();
    std::printf("\n  #  %-34s %-18s %s\n", "Parameter", "Value", "Automatable");
    const auto texts = displayAll(plugin);
    for (int i = 0; i < plugin.numParams(); ++i)
        std::printf("%3d  %-34s %-18s %s\n", i, plugin.paramName(i).c_str(), texts[i].c_str(),
                    plugin.canBeAutomated(i) ? "yes" : "no");
    return 0;
}

int run(VstPlugin& plugin, int argc, char** argv)
{
    std::string kind = "noise";
    double level = -20.0, seconds = 20.0, rate = 48000.0;
    int block = 512;
    std::vector<std::string> sets;
    std::string apply;
    for (int i = 0; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* value = next();
        if (value == nullptr)
            return usage();
        if (arg == "--signal") kind = value;
        else if (arg == "--level") level = std::atof(value);
        else if (arg == "--seconds") seconds = std::atof(value);
        else if (arg == "--rate") rate = std::atof(value);
        else if (arg == "--block") block = std::atoi(value);
        else if (arg == "--set") sets.push_back(value);
        else if (arg == "--apply") apply = value;
        else return usage();
    }
    if (block <= 0 || rate <= 0 || seconds < 0)
        return usage();

    TestSignal signal;
    if (! TestSignal::make(kind, rate, seconds, level, signal))
        return usage();

    printIdentity(plugin);
    plugin.open();
    plugin.setSampleRate(rate);
    plugin.setBlockSize(block);

    for (const auto& set : sets)
        if (! plugin.setParameterNamed(set))
        {
            std::fprintf(stderr, "cannot set \"%s\"\n", set.c_str());
            return 2;
        }

    const auto before = displayAll(plugin);
    plugin.setActive(true);
    plugin.transport.playing = true;

    std::printf("Signal    %s at %.1f dBFS (%s), %.1f s at %.0f Hz in blocks of %d\n", kind.c_str(), level,
                kind == "sine" ? "peak" : "RMS", seconds, rate, block);
    OutputLevel out;
    runBlocks(plugin, signal, 0, signal.left.size(), block, out);

    OutputLevel corrected;
    if (! apply.empty())
    {
        const int trigger = plugin.findParam(apply);
        if (trigger < 0)
        {
            std::fprintf(stderr, "no parameter \"%s\"\n", apply.c_str());
            return 2;
        }
        OutputLevel ignored;
        const TestSignal silence;
        plugin.setParameter(trigger, 1.0f);
        runBlocks(plugin, silence, 0, static_cast<size_t>(block), block, ignored);
        plugin.setParameter(trigger, 0.0f);
        runBlocks(plugin, silence, 0, static_cast<size_t>(block), block, ignored);
        std::printf("Pressed   \"%s\", then ran the signal again\n", apply.c_str());
        runBlocks(plugin, signal, 0, signal.left.size(), block, corrected);
    }
    plugin.setActive(false);

    std::printf("\nWhat the plug-in reports (parameters that changed):\n");
    const auto after = displayAll(plugin);
    bool any = false;
    for (int i = 0; i < plugin.numParams(); ++i)
        if (after[i] != before[i])
        {
            std::printf("  %-34s %s -> %s\n", plugin.paramName(i).c_str(), before[i].c_str(), after[i].c_str());
            any = true;
        }
    if (! any)
        std::printf("  (none)\n");

    printLevel("Output level measured by the host", out);
    if (! apply.empty())
        printLevel("Output level after the correction", corrected);
    return 0;
}

// "X,Y,X2,Y2@s": a press, ten moves over 0.3 s, a release 0.1 s later.
bool addDrag(const char* value, std::vector<EditorOptions::Input>& inputs)
{
    using Input = EditorOptions::Input;
    int x = 0, y = 0, x2 = 0, y2 = 0;
    double at = 0.0;
    if (std::sscanf(value, "%d,%d,%d,%d@%lf", &x, &y, &x2, &y2, &at) != 5)
        return false;
    constexpr int steps = 10;
    const auto add = [&inputs](Input::Kind kind, double time, int px, int py) {
        Input input;
        input.kind = kind;
        input.at = time;
        input.x = px;
        input.y = py;
        inputs.push_back(input);
    };
    add(Input::press, at, x, y);
    for (int i = 1; i <= steps; ++i)
        add(Input::move, at + 0.03 * i, x + (x2 - x) * i / steps, y + (y2 - y) * i / steps);
    add(Input::release, at + 0.03 * steps + 0.1, x2, y2);
    for (size_t i = inputs.size() - steps - 1; i < inputs.size(); ++i)
        inputs[i].first = false;
    return true;
}

// A click as a hand makes it: the pointer arrives, rests, and the button goes
// down and up a moment apart. A press and release sent together can reach a
// toolkit that polls the button state (pop-up menus do) as no click at all.
void addClick(EditorOptions::Input input, int button, std::vector<EditorOptions::Input>& inputs)
{
    using Input = EditorOptions::Input;
    input.button = button;
    input.kind = Input::move;
    inputs.push_back(input);
    input.kind = Input::press;
    input.at += 0.05;
    input.first = false;
    inputs.push_back(input);
    input.kind = Input::release;
    input.at += 0.05;
    inputs.push_back(input);
}

// "NAME@s" (one keysym) or, for typing, "TEXT@s" (one key per character).
bool addKeys(const char* value, bool typing, std::vector<EditorOptions::Input>& inputs)
{
    const std::string text(value);
    const auto split = text.rfind('@');
    if (split == std::string::npos || split == 0)
        return false;
    const double at = std::atof(text.c_str() + split + 1);
    const std::string keys = text.substr(0, split);
    EditorOptions::Input input;
    input.kind = EditorOptions::Input::key;
    input.at = at;
    if (! typing)
    {
        input.keyName = keys;
        inputs.push_back(input);
        return true;
    }
    for (const char c : keys)
    {
        input.keyName = c == '-' ? "minus" : c == '.' ? "period" : c == ' ' ? "space" : std::string(1, c);
        inputs.push_back(input);
        input.first = false;
    }
    return true;
}

// "STATE@s": a wait for a pixel ("X,Y=RRGGBB"), a printed line (its start) or
// a file's change (its path).
bool addWait(const std::string& arg, const char* value, std::vector<EditorOptions::Input>& inputs)
{
    using Input = EditorOptions::Input;
    const std::string text(value);
    const auto split = text.rfind('@');
    if (split == std::string::npos || split == 0)
        return false;
    Input wait;
    wait.kind = Input::wait;
    wait.at = std::atof(text.c_str() + split + 1);
    wait.text = text.substr(0, split);
    if (arg == "--wait-pixel")
    {
        unsigned rgb = 0;
        if (std::sscanf(wait.text.c_str(), "%d,%d=%x", &wait.x, &wait.y, &rgb) != 3)
            return false;
        wait.rgb = rgb & 0xFFFFFFu;
    }
    else
        wait.until = arg == "--wait-printed" ? Input::printed : Input::file;
    inputs.push_back(wait);
    return true;
}

int editor(VstPlugin& plugin, const char* path, int argc, char** argv)
{
    EditorOptions options;
    int instances = 1;
    // Times count from the last wait given before (from the opening before
    // any): a wait holds whatever the command line gives after it, and it
    // comes after every step of the inputs given before it.
    double waitAt = 0.0, latest = 0.0;
    for (int i = 0; i + 1 < argc + 1; ++i)
    {
        if (i + 1 >= argc)
            return usage();
        const std::string arg = argv[i];
        const char* value = argv[++i];
        EditorOptions::Input input;
        const size_t given = options.inputs.size();
        if (arg == "--seconds") options.seconds = std::atof(value);
        else if (arg.rfind("--wait-", 0) == 0 && arg != "--wait-limit")
        {
            if ((arg != "--wait-pixel" && arg != "--wait-printed" && arg != "--wait-file")
                || ! addWait(arg, value, options.inputs))
                return usage();
            options.inputs.back().at = std::max(options.inputs.back().at + waitAt, latest);
            waitAt = latest = options.inputs.back().at;
        }
        else if (arg == "--wait-limit") options.waitLimit = std::atof(value);
        else if (arg == "--frames") options.frames = value;
        else if (arg == "--open") options.openings = std::atoi(value);
        else if (arg == "--png") options.png = value;
        else if ((arg == "--click" || arg == "--right-click")
                 && std::sscanf(value, "%d,%d@%lf", &input.x, &input.y, &input.at) == 3)
            addClick(input, arg == "--right-click" ? 3 : 1, options.inputs);
        else if (arg == "--move" && std::sscanf(value, "%d,%d@%lf", &input.x, &input.y, &input.at) == 3)
        {
            input.kind = EditorOptions::Input::move;
            options.inputs.push_back(input);
        }
        else if (arg == "--drag" && addDrag(value, options.inputs)) {}
        else if ((arg == "--key" || arg == "--type") && addKeys(value, arg == "--type", options.inputs)) {}
        else if (arg == "--scale") options.scale = static_cast<float>(std::atof(value));
        else if (arg == "--scale-at" && std::sscanf(value, "%f@%lf", &input.hostScale, &input.at) == 2 && input.hostScale > 0.0f)
        {
            input.kind = EditorOptions::Input::scale;
            options.inputs.push_back(input);
        }
        else if (arg == "--instances") instances = std::atoi(value);
        else if (arg == "--signal") options.signal = value;
        else if (arg == "--level") options.level = std::atof(value);
        else if (arg == "--preroll") options.preroll = std::atof(value);
        else if (arg == "--set") options.sets.push_back(value);
        else if (arg == "--slow-frames") GLLoader::slowFrames(std::atof(value));
        else if (arg == "--failing-framebuffers") GLLoader::failFramebuffers(std::atoi(value) != 0);
        else if (arg == "--x-errors" && (std::string(value) == "count" || std::string(value) == "strict"))
            options.strictXErrors = std::string(value) == "strict";
        else return usage();
        if (given < options.inputs.size() && options.inputs[given].kind != EditorOptions::Input::wait)
            for (size_t k = given; k < options.inputs.size(); ++k)
            {
                options.inputs[k].at += waitAt;
                latest = std::max(latest, options.inputs[k].at);
            }
    }
    if (options.seconds <= 0 || options.openings <= 0 || instances < 1 || options.waitLimit <= 0)
        return usage();
    std::stable_sort(options.inputs.begin(), options.inputs.end(),
              [](const auto& a, const auto& b) { return a.at < b.at; });
    printIdentity(plugin);
    std::vector<std::unique_ptr<VstPlugin>> more;
    std::vector<VstPlugin*> plugins { &plugin };
    for (int i = 1; i < instances; ++i)
    {
        std::string error;
        more.push_back(VstPlugin::load(path, error));
        if (more.back() == nullptr)
        {
            std::fprintf(stderr, "tlm-vsthost: %s\n", error.c_str());
            return 1;
        }
        plugins.push_back(more.back().get());
    }
    return runEditorSession(plugins, options);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    std::string error;
    auto plugin = VstPlugin::load(argv[2], error);
    if (plugin == nullptr)
    {
        std::fprintf(stderr, "tlm-vsthost: %s\n", error.c_str());
        return 1;
    }
    if (command == "info")
        return info(*plugin);
    if (command == "run")
        return run(*plugin, argc - 3, argv + 3);
    if (command == "editor")
        return editor(*plugin, argv[2], argc - 3, argv + 3);
    return usage();
}
