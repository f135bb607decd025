// ui-gallery <folder>: renders the parameter controls into <folder>.
//
// Each picture is named <control>-<state>-<theme>-<scale>x.png; the contact
// sheet (contact-sheet.png) shows every picture of scale 1, one row per
// control, light above dark. Exit status 0 on success, 1 on bad arguments
// or a file that could not be written.
#include "KRTAudioParameter.h"
#include "KRTAudioProcessor.h"
#include "KRTDrawableCustomComponent.h"
#include "KRTFocusRingParent.h"
#include "KRTIndexedControl.h"
#include "KRTLookAndFeelWrapper.h"
#include "KRTNumberControl.h"
#include "RangeFixture.h"
#include "KRTSketchControl.h"
#include "KRTSlider.h"
#include "KRTToggle.h"
#include "TLM0029ParameterConversions.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkSurface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
/** A control with its typed-entry keys reachable without keyboard focus. */
template <typename Control>
struct Typing : Control
{
    using Control::Control;
    // Each character of keys is sent to handleTypedKey as a key press carrying that character, as
    // typing would, without the control needing focus.
    void type (const juce::String& keys)
    {
        for (auto c : keys)
            this->handleTypedKey (juce::KeyPress ((int) c, {}, c));
    }
};

// One rendered image with the subject, state, theme and scale it was made for; main and
// rangePictures write each to a file, and contactSheet uses the fields to place it.
struct Picture
{
    std::string control, state;
    bool dark;
    float scale;
    juce::Image image;
};

/** What a gallery row shows: how to make the control and its states. */
struct Subject
{
    std::string name;
    // Position of the parameter both in the processor's parameter list and in QZ_Parameters.
    int index;
    // Value in the parameter's own units; main converts it with
    // TLM0029ParameterFloatValueToPercentage before setting it.
    float raw;
    // Builds the control for a parameter and its index; the contact sheet's extra range row leaves
    // it null and uses only name and states.
    std::function<std::unique_ptr<KRTControl> (KRTAudioParameter&, int)> make;
    // States rendered for this subject, in the order the contact sheet gives them as columns.
    std::vector<std::string> states;
};

juce::Image render (KRTControl& control, float scale, bool dark, bool focused);

/** Room around each control, base units: what a control draws beyond its
    bounds (the focus ring stands up to 3 units outside) shows too. */
constexpr int pad = 6;

/** Draws `component`'s painter and those of its Skia children at their
    places, faded by each component's opacity, as the frame path would. */
void paintTree (juce::Component& component, SkCanvas* canvas)
{
    // A translucent component draws into a layer faded by its alpha scaled to 0..255 and rounded
    // (0.5 gives 128); otherwise a plain save. Either way restoreToCount below undoes it.
    const int saveCount = component.getAlpha() < 1.0f
                              ? canvas->saveLayerAlpha (nullptr, (U8CPU) juce::roundToInt (component.getAlpha() * 255.0f))
                              : canvas->save();
    if (auto* skia = dynamic_cast<KRTSkiaComponent*> (&component))
    {
        // The painter reads boundsInParent, and with no render thread to fill it in, it is copied
        // from the component before painting.
        skia->scaffold->data.boundsInParent = component.getBounds(); // no render thread here
        // A component whose painter is not yet loaded draws nothing itself, but its children are
        // still drawn.
        if (const auto painter = skia->scaffold->painter.load())
            painter->skPaint (canvas);
    }
    for (auto* child : component.getChildren())
    {
        // Each child's translation is saved and restored, so offsets do not accumulate across
        // siblings.
        canvas->save();
        canvas->translate ((float) child->getX(), (float) child->getY());
        paintTree (*child, canvas);
        canvas->restore();
    }
    canvas->restoreToCount (saveCount);
}

/** `control` as the window shows it, with the ring of the keyboard focus
    drawn over it by the window's ring layer when `focused`. */
juce::Image render (juce::Component& control, float scale, bool dark, bool focused)
{
    // Controls of the sidebar stand on its fill, the others on the window's wash.
    const auto* parameterControl = dynamic_cast<const KRTControl*> (&control);
    // Row pane 1 marks a sidebar control; any component that is not a KRTControl counts as outside
    // the sidebar.
    const bool sidebar = parameterControl != nullptr && parameterControl->getRow().pane == 1;
    // Pixel size is the control plus pad on both sides, times scale, rounded up: a width of 100 at
    // scale 2 gives (100 + 12) * 2 = 224.
    const int w = (int) std::ceil ((float) (control.getWidth() + 2 * pad) * scale);
    const int h = (int) std::ceil ((float) (control.getHeight() + 2 * pad) * scale);
    juce::Image image (juce::Image::ARGB, w, h, true);
    // The background is chosen by sidebar and theme.
    const juce::Colour wash (sidebar ? (dark ? 0xFF3E2F4Bu : 0xFF694D80u) : (dark ? 0xFF1A1A1Au : 0xFFF7F7F7u));

    // Let the fades finish (60 frames a second) before the picture is taken.
    std::vector<std::uint32_t> scratch ((size_t) (w * h));
    // Warm-up frames draw into a throwaway buffer of w by h 32-bit pixels with a row stride of w *
    // 4 bytes, so only the final pass lands in the image.
    auto warmUp = SkSurface::MakeRasterDirect (SkImageInfo::MakeN32Premul (w, h), scratch.data(), (size_t) w * 4);
    for (int frame = 0; frame < 40; ++frame)
        paintTree (control, warmUp->getCanvas());

    // Skia draws straight into the JUCE image's pixels with JUCE's own line stride, so no copy is
    // needed; pixels is declared before surface and so outlives it.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    auto surface = SkSurface::MakeRasterDirect (SkImageInfo::MakeN32Premul (w, h), pixels.data, (size_t) pixels.lineStride);
    auto* canvas = surface->getCanvas();
    // The clear happens before the scale and translate, so it fills every pixel, padding included.
    canvas->clear (wash.getARGB());
    // Scaling first makes the pad translation and all drawing below work in base units.
    canvas->scale (scale, scale);
    canvas->translate ((float) pad, (float) pad);
    paintTree (control, canvas);
    if (focused)
    {
        // The layer's origin lies `margin` units above and left of the window's.
        KRTFocusRingParent layer;
        layer.setRing (KRTFocusRingParent::ringFor (control, {}));
        canvas->translate ((float) -KRTFocusRingParent::margin, (float) -KRTFocusRingParent::margin);
        // The ring is painted after the control, so it lies over it in the same scaled space.
        layer.painter->skPaint (canvas);
    }
    return image;
}

juce::Image render (KRTControl& control, float scale, bool dark, bool focused)
{
    // The cast selects the juce::Component overload; without it this call would resolve to this
    // same function and recurse without end.
    return render (static_cast<juce::Component&> (control), scale, dark, focused);
}

bool writePng (const juce::Image& image, const juce::File& file);

/** The range control over "Target LUFS" and "Target RMS" in each state. */
void rangePictures (const juce::File& folder, const std::vector<std::string>& states, std::vector<Picture>& pictures, bool& ok)
{
    // Every state and theme gets a fresh processor and fixture, so nothing set for one picture
    // carries into the next.
    for (const auto& state : states)
        for (bool dark : { false, true })
        {
            KRTAudioProcessor processor;
            // Parameters 1 and 2 are the range's low and high ends; the dereferenced casts require
            // both to be KRTAudioParameter.
            auto& low = *dynamic_cast<KRTAudioParameter*> (processor.getParameters()[1]);
            auto& high = *dynamic_cast<KRTAudioParameter*> (processor.getParameters()[2]);
            low.setValueNotifyingHost (0.3f);
            // "together" puts both ends at the same normalized value 0.3; every other state
            // spreads them to 0.3 and 0.8.
            high.setValueNotifyingHost (state == "together" ? 0.3f : 0.8f);
            RangeFixture range (low, high, 60);
            for (auto* end : { range.getLowEnd().get(), range.getHighEnd().get() })
            {
                end->setDisplayPrefs ({ KRTLanguage::English, dark ? 1 : 0, true });
                if (state == "dimmed")
                    end->setDisabledBy (0, true);
            }
            // Thirty updates 5 ms apart, about 150 ms in all, before any picture is taken.
            for (int tick = 0; tick < 30; ++tick)
            {
                juce::Thread::sleep (5); // the thumbs glide to their values
                range.update (true);
            }
            for (float scale : { 1.0f, 2.0f })
            {
                // Only the "focused" state asks render to draw the focus ring.
                Picture p { "range-target-pair", state, dark, scale, render (range, scale, dark, state == "focused") };
                const auto file = folder.getChildFile ("range-target-pair-" + state + (dark ? "-dark-" : "-light-")
                                                       + std::to_string ((int) scale) + "x.png");
                // writePng runs before the && so every file is still attempted, while ok stays
                // false once any write has failed.
                ok = writePng (p.image, file) && ok;
                pictures.push_back (std::move (p));
            }
        }
}

void applyState (KRTControl& control, const std::string& state, int index)
{
    // A mouse event at the centre of the row's hit area, with the control as both event and
    // originating component; only the "hover" state uses it.
    const juce::MouseEvent hover (juce::Desktop::getInstance().getMainMouseSource(), control.getRow().hitArea.getCentre(), {}, 1.0f,
                                  0, 0, 0, 0, &control, &control, juce::Time(), {}, juce::Time(), 1, false);
    // States not named here (normal, focused, typed, on, off, segment-N, menu) leave the control
    // as it is; main handles the ones that need more.
    if (state == "hover")
        control.mouseEnter (hover);
    else if (state == "dimmed")
        control.setDisabledBy (0, true);
    else if (state == "disabled")
        control.setDisabledBy ((unsigned) index, true);
    else if (state == "locked")
        control.setLocked (true);
}

/** An indexed control's choices menu as the look-and-feel paints it: 22 px
    rows at least as wide as the control area, the second row highlighted. */
juce::Image renderMenu (KRTIndexedControl& control, float scale, bool dark)
{
    const juce::SharedResourcePointer<KRTLookAndFeelWrapper> holder;
    auto& lf = holder->lookAndFeel;
    // The look-and-feel is shared through the resource pointer, so its dark mode is set on every
    // render before anything is measured or drawn.
    lf.setDarkMode (dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
    const auto menu = control.buildChoicesMenu();
    // The width starts at the control's hit area and grows to the widest item's ideal size; rows
    // counts the items for the image height.
    int width = (int) control.getRow().hitArea.getWidth(), rows = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++rows)
    {
        int w = 0, h = 0;
        // Custom items report their own size; plain items are measured by the look-and-feel at the
        // 22 px row height.
        if (auto* custom = it.getItem().customComponent.get())
            custom->getIdealSize (w, h);
        else
            lf.getIdealPopupMenuItemSize (it.getItem().text, false, 22, w, h);
        width = std::max (width, w);
    }
    // Height is 22 units per row times scale, rounded up: 4 rows at scale 2 give 176 pixels.
    juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) width * scale), (int) std::ceil (22.0f * (float) rows * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (lf.palette.getColor (juce::PopupMenu::backgroundColourId));
    int row = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++row)
    {
        // Origin and clip are saved per row, so each row is drawn in its own 22 px band starting
        // from a clean state.
        const juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, 22 * row);
        g.reduceClipRegion (0, 0, width, 22);
        if (auto* custom = dynamic_cast<KRTDrawableCustomComponent*> (it.getItem().customComponent.get()))
        {
            custom->setSize (width, 22);
            // Only the second row, index 1, is drawn highlighted.
            custom->setHighlighted (row == 1);
            custom->paint (g);
        }
        else
        {
            lf.drawPopupMenuItemWithOptions (g, { 0, 0, width, 22 }, row == 1, it.getItem(), juce::PopupMenu::Options());
        }
    }
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // The old file is deleted first because a JUCE FileOutputStream opened on an existing file
    // writes after its current end.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // False when the file could not be opened or the PNG could not be written.
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

juce::Image contactSheet (const std::vector<Picture>& pictures, const std::vector<Subject>& subjects)
{
    const int cell = 284 + 2 * pad + 8, caption = 18;
    // The sheet has as many columns as the subject with the most states.
    int columns = 0;
    for (const auto& s : subjects)
        columns = std::max (columns, (int) s.states.size());
    const int tallest = 272 + 2 * pad;
    // Each row stacks the light picture over the dark one, each under its caption, plus an 8-unit
    // gap.
    const int rowHeight = 2 * (tallest + caption) + 8;
    juce::Image sheet (juce::Image::ARGB, columns * cell, (int) subjects.size() * rowHeight, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xFF808080));
    g.setFont (12.0f);
    for (size_t r = 0; r < subjects.size(); ++r)
        for (const auto& p : pictures)
        {
            // Only scale-1 pictures of this row's subject are placed; pictures at other scales are
            // only written to files.
            if (p.control != subjects[r].name || p.scale != 1.0f)
                continue;
            // The column is the position of the picture's state in the subject's state list.
            const auto column = std::find (subjects[r].states.begin(), subjects[r].states.end(), p.state) - subjects[r].states.begin();
            const int x = (int) column * cell + 4;
            // A dark picture sits one picture-plus-caption height below the light one.
            const int y = (int) r * rowHeight + (p.dark ? tallest + caption : 0);
            g.setColour (juce::Colours::white);
            g.drawText (p.control + " " + p.state + (p.dark ? " dark" : " light"), x, y, cell - 8, caption, juce::Justification::left);
            g.drawImageAt (p.image, x, y + caption);
        }
    return sheet;
}
} // namespace

int main (int argc, char** argv)
{
    // Exactly one argument, the output folder, is accepted.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: ui-gallery <folder>\n");
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    // Holding the pointer for the whole run keeps the shared instance alive, so controls built
    // later reuse it rather than creating their own.
    const juce::SharedResourcePointer<QZDrawingJSON> drawings; // parsed once for every picture
    // The folder is resolved against the current working directory and created if needed; if it
    // cannot be used, the writes fail and the exit status is 1.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();

    // Sliders and number controls are wrapped in Typing so the "typed" state can feed them keys.
    auto slider = [] (KRTAudioParameter& p, int i) -> std::unique_ptr<KRTControl>
    { return std::make_unique<Typing<KRTSlider>> (p, (unsigned) i, KRTSlider::Single, QZ_Parameters[(size_t) i].controlExtent); };
    auto toggle = [] (KRTAudioParameter& p, int i) -> std::unique_ptr<KRTControl> { return std::make_unique<KRTToggle> (p, (unsigned) i); };
    auto number = [] (KRTAudioParameter& p, int i) -> std::unique_ptr<KRTControl>
    { return std::make_unique<Typing<KRTNumberControl>> (p, (unsigned) i); };
    auto indexed = [] (KRTAudioParameter& p, int i) -> std::unique_ptr<KRTControl> { return std::make_unique<KRTIndexedControl> (p, (unsigned) i); };
    const std::vector<std::string> indexedStates { "normal", "hover", "disabled", "focused", "menu" };
    const std::vector<std::string> switchStates { "normal", "on", "hover", "disabled", "focused" };
    auto sketch = [] (KRTAudioParameter& p, int i) -> std::unique_ptr<KRTControl>
    {
        // The product display draws these rows; the gallery gives the texts a
        // rectangle so that what the control itself can draw shows.
        // Its choices commit at the first digit, so it has no open typed
        // entry to show.
        auto c = std::make_unique<KRTSketchControl> (p, (unsigned) i, nullptr);
        auto& painter = c->getSketchPainter();
        painter.drawRect.staged = { 10, 10, 100, 40 };
        // The staged rectangle takes effect only through performUpdate.
        painter.drawRect.performUpdate();
        painter.cornerRadius = 6.0f;
        return c;
    };
    const std::vector<std::string> valueStates { "normal", "hover", "dimmed", "disabled", "locked", "focused", "typed" };
    const std::vector<std::string> toggleStates { "segment-0", "segment-1", "segment-2", "hover", "dimmed", "disabled", "focused" };
    const std::vector<Subject> subjects {
        { "slider-target-lufs", 1, -23.0f, slider, valueStates },
        { "slider-trim-gain", 9, 6.0f, slider, valueStates },
        { "toggle-measurement-window", 10, 1.0f, toggle, toggleStates },
        { "toggle-adv-page", 39, 0.0f, toggle, toggleStates },
        { "number-left-trim", 24, -3.5f, number, valueStates },
        { "number-trim-up-glide-time", 37, 150.0f, number, valueStates },
        { "indexed-meter-type", 5, 1.0f, indexed, indexedStates },
        { "indexed-left-solo", 18, 1.0f, indexed, indexedStates },
        { "indexed-loudness-units", 36, 0.0f, indexed, indexedStates },
        { "indexed-meter-mode", 15, 1.0f, indexed, indexedStates },
        { "indexed-master-on-off", 0, 1.0f, indexed, { "normal", "off", "hover", "disabled", "focused" } },
        { "indexed-left-right-link", 16, 0.0f, indexed, switchStates },
        { "indexed-left-polarity", 17, 0.0f, indexed, switchStates },
        { "indexed-right-solo", 22, 0.0f, indexed, switchStates },
        { "indexed-left-mute", 19, 0.0f, indexed, switchStates },
        { "indexed-mono-sum", 20, 0.0f, indexed, switchStates },
        { "sketch-gain-range", 6, 1.0f, sketch, { "normal", "hover", "dimmed", "disabled" } },
    };

    std::vector<Picture> pictures;
    bool ok = true;
    // Each subject, state and theme gets a fresh processor and control, so no state leaks between
    // pictures.
    for (const auto& subject : subjects)
        for (const auto& state : subject.states)
            for (bool dark : { false, true })
            {
                KRTAudioProcessor processor;
                auto& parameter = *dynamic_cast<KRTAudioParameter*> (processor.getParameters()[subject.index]);
                // "segment-N" states take N as the raw value, parsed from after the 8-character
                // prefix ("segment-2" gives 2.0); "on" gives 1, "off" gives 0, and any other state
                // uses the subject's raw value.
                const bool segment = state.rfind ("segment-", 0) == 0;
                const float raw = segment ? std::stof (state.substr (8)) : state == "on" ? 1.0f : state == "off" ? 0.0f : subject.raw;
                parameter.setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage ((unsigned) subject.index, raw));
                auto control = subject.make (parameter, subject.index);
                control->setBounds (QZ_Parameters[(size_t) subject.index].bounds.toNearestInt());
                control->setDisplayPrefs ({ KRTLanguage::English, dark ? 1 : 0, true });
                applyState (*control, state, subject.index);
                // Only the Typing-wrapped sliders and number controls receive typed keys; other
                // controls ignore the "typed" state.
                if (state == "typed")
                {
                    if (auto* s = dynamic_cast<Typing<KRTSlider>*> (control.get()))
                        s->type ("-12.5");
                    else if (auto* n = dynamic_cast<Typing<KRTNumberControl>*> (control.get()))
                        n->type ("-12.5");
                }
                auto* choices = dynamic_cast<KRTIndexedControl*> (control.get());
                // A hovered indexed control also gets the pointer moved over its increment zone,
                // on top of the hover from applyState.
                if (choices != nullptr && state == "hover") // over the increment arrow
                    choices->mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                          choices->getIncrementZone().getCentre(), {}, 1.0f, 0, 0, 0, 0, choices,
                                                          choices, juce::Time(), {}, juce::Time(), 1, false));
                // The control is updated once before rendering so that the state changes above
                // show in the picture.
                control->update (true);
                for (float scale : { 1.0f, 2.0f })
                {
                    Picture p { subject.name, state, dark, scale,
                                choices != nullptr && state == "menu" ? renderMenu (*choices, scale, dark) : render (*control, scale, dark, state == "focused") };
                    const auto file = folder.getChildFile (subject.name + "-" + state + (dark ? "-dark-" : "-light-")
                                                           + std::to_string ((int) scale) + "x.png");
                    ok = writePng (p.image, file) && ok;
                    pictures.push_back (std::move (p));
                }
            }
    const std::vector<std::string> rangeStates { "normal", "dimmed", "together", "focused" };
    rangePictures (folder, rangeStates, pictures, ok);
    // The sheet rows are the subjects plus one row for the range pictures, whose null maker is
    // never called.
    auto sheetRows = subjects;
    sheetRows.push_back ({ "range-target-pair", 1, 0.0f, nullptr, rangeStates });
    ok = writePng (contactSheet (pictures, sheetRows), folder.getChildFile ("contact-sheet.png")) && ok;
    std::printf ("%zu pictures and a contact sheet in %s\n", pictures.size(), folder.getFullPathName().toRawUTF8());
    // Status 1 if any picture or the contact sheet could not be written.
    return ok ? 0 : 1;
}
