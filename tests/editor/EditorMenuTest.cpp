// The window's menus and modal surfaces, on an X display (Xvfb): a right
// click opens the context menu and blocks clicks while it shows; the copy
// item puts the preset URL on the X clipboard (read back by another X
// client), and the diagnostics copy their report; a hostile paste leaves
// every parameter in range; the manual item starts the opener found first
// on PATH (a stub) without a shell; what a right click targets among real
// controls; and the preset browser's panel and dialogs as the window stacks
// them.
#include "KRTAudioProcessorEditor.h"
#include "KRTBannerToolbar.h"
#include "KRTClickableLink.h"
#include "KRTEditorMenus.h"
#include "KRTMainToolbar.h"
#include "KRTMenuId.h"
#include "KRTSketchControl.h"
#include "KRTSlider.h"
#include "KRTProductLinks.h"
#include "KRTPresetModal.h"
#include "KRTPresetURL.h"
#include "KRTPresetView.h"
#include "OpenerStub.h"
#include "TLM0029ParameterConversions.h"

#include "common/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>

void ignoreXErrors(); // IgnoreXErrors.cpp

namespace
{

/** The first component of type T at or beneath `parent`, depth first. */
template <typename T>
T* findInTree (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child))
            return found;
        if (auto* found = findInTree<T> (*child))
            return found;
    }
    return nullptr;
}

class EditorMenus : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;
    std::unique_ptr<KRTAudioProcessorEditor> editor;

    void SetUp() override
    {
        KRTUserPrefs prefs;
        prefs.setUIScale (100);
        prefs.alwaysOpenAdvPane.set (KRTUserPrefs::AlwaysOpenAdvPane::Off);
        editor = std::make_unique<KRTAudioProcessorEditor> (processor);
        ignoreXErrors();
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_NE (editor->getPeer(), nullptr) << "no display";
        dispatchPending();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        dispatchPending();
    }

    juce::MouseEvent click (juce::ModifierKeys mods)
    {
        return { juce::Desktop::getInstance().getMainMouseSource(), { 300.0f, 150.0f }, mods, 1.0f, 0, 0, 0, 0,
                 editor.get(), editor.get(), juce::Time::getCurrentTime(), { 300.0f, 150.0f }, juce::Time::getCurrentTime(), 1, false };
    }

    /** What another X client reads from the clipboard while this one
        serves it: xclip asks, and this process answers from its message
        loop until xclip has its answer. A request that reached the server
        before the claim on the clipboard did was seen refused; a refusal is
        asked again, twice at most. */
    juce::String readClipboardThroughX()
    {
        juce::String text;
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            juce::ChildProcess xclip;
            if (! xclip.start (juce::StringArray { "xclip", "-o", "-selection", "clipboard" }))
                return "<xclip missing>";
            if (! pumpUntil ([&xclip] { return ! xclip.isRunning(); }))
                return "<xclip got no answer>";
            text = xclip.readAllProcessOutput();
            if (! text.startsWith ("Error: target"))
                break;
        }
        return text;
    }
};
} // namespace

TEST_F (EditorMenus, ARightClickOpensTheMenuAndBlocksClicksUntilItCloses)
{
    editor->mouseDown (click (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE (editor->isPopupShowing()) << "a modifier keeps the menu closed";

    editor->mouseDown (click (juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (editor->isPopupShowing());
    EXPECT_FALSE (editor->hitTest (300, 150));
    dispatchPending();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu was showing";
    EXPECT_TRUE (pumpUntil ([this] { return ! editor->isPopupShowing(); })) << "the dismissed menu's handler ran";
    EXPECT_TRUE (editor->hitTest (300, 150));

    // The buttons that open menus: the plug-in options (the same menu
    // without a target) and the toolbar's submenus.
    editor->showPluginOptions();
    EXPECT_TRUE (editor->isPopupShowing());
    dispatchPending();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (pumpUntil ([this] { return ! editor->isPopupShowing(); }));
    // A menu with nothing in it shows nothing and does not leave the window
    // deaf to the mouse (the framework drops such a menu's callback).
    editor->triggerSubMenu ({}, {});
    EXPECT_FALSE (editor->isPopupShowing());
    EXPECT_TRUE (editor->hitTest (300, 150));

    // Items the menu leads to: a dialog in the viewer, closed by Escape.
    popupMenuFinishedCallback (KRTMenuId::encode (KRTMenuId::CreatePreset, 0), editor.get(), {});
    EXPECT_EQ (editor->getModalState(), KRTModalStack::PresetDialog);
    EXPECT_TRUE (editor->getModalViewer().isShowing());
    EXPECT_EQ (editor->getModalViewer().getBounds(), juce::Rectangle<int> (0, 0, 600, 372));
    ASSERT_NE (editor->getModalViewer().getContent(), nullptr);
    EXPECT_TRUE (editor->getModalViewer().getContent()->hasKeyboardFocus (false)) << "the dialog takes the keys";
    EXPECT_TRUE (editor->getModalViewer().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (editor->getModalState(), KRTModalStack::None);
    EXPECT_FALSE (editor->getModalViewer().isVisible());

    // Hosts ask which parameter a component sets: none while Alt alone is held.
    KRTSlider slider (*dynamic_cast<KRTAudioParameter*> (processor.getParameters()[1]), 1, KRTSlider::Single, 10);
    juce::Component plain;
    EXPECT_EQ (editor->getControlParameterIndex (slider), 1);
    EXPECT_EQ (editor->getControlParameterIndex (plain), -1);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::altModifier;
    EXPECT_EQ (editor->getControlParameterIndex (slider), -1);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier;
    EXPECT_EQ (editor->getControlParameterIndex (slider), 1);
    juce::ModifierKeys::currentModifiers = {};

    // A menu that ends after its window closed does nothing.
    popupMenuFinishedCallback (KRTMenuId::encode (KRTMenuId::FactoryReset, 0), nullptr, {});
}

// One window for the clipboard and the link: each window costs a second.
TEST_F (EditorMenus, ClipboardAndLinks)
{
    processor.parameters[1]->setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage (1, -14.0f));
    popupMenuFinishedCallback (KRTMenuId::encode (KRTMenuId::CopyURL, 0), editor.get(), {});
    EXPECT_EQ (readClipboardThroughX(), juce::String (KRTProductLinks::productPage) + "/3.9.4?tl=-14");

    // The toolbar's command-click copies the same URL; its plain click and
    // the task button open it, as the manual button opens the manual.
    juce::SystemClipboard::copyTextToClipboard ("something else");
    editor->copyCurrentURL();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), juce::String (KRTProductLinks::productPage) + "/3.9.4?tl=-14");

    // The diagnostics menu's copy puts the whole report there.
    KRTEditorMenus::copyDiagnosticInfoToClipboard (*editor);
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().startsWith ("# Quarvel Info\nArchitecture: x86_64"))
        << juce::SystemClipboard::getTextFromClipboard();
    std::vector<std::string> opened;
    auto& opener = editor->getLinkOpener();
    const auto realSpawner = opener.spawner;
    opener.spawner = [&opened] (const std::vector<std::string>& arguments) {
        opened.push_back (arguments.at (1));
        return true;
    };
    for (const auto id : { QZTaskSettingsURL, QZTaskProductPage, QZTaskManual, QZTaskUndo })
        editor->openProductLink (id);
    const std::string url = KRTProductLinks::productPage + std::string ("/3.9.4?tl=-14");
    EXPECT_EQ (opened, (std::vector<std::string> { url, url, KRTProductLinks::manual().toStdString() }));
    opener.spawner = realSpawner;

    // A hostile paste changes nothing unsafe.
    processor.parameters[9]->setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage (9, 6.0f));
    const juce::String base = juce::String (KRTProductLinks::productPage) + "/3.9.4";
    for (const juce::String& text : { juce::String ("rm -rf / ; " + base + "?tl=-14"), base, base + "?tl=nan&ugt=-5&dgt=1e999",
                                     base + "?" + juce::String::repeatedString ("tl=-1&", 5000) })
    {
        const auto before = processor.getParameterValues();
        juce::SystemClipboard::copyTextToClipboard (text);
        popupMenuFinishedCallback (KRTMenuId::encode (KRTMenuId::PasteURL, 0), editor.get(), {});
        const auto values = processor.getParameterValues();
        for (unsigned i = 0; i < QZParameterCount; ++i)
        {
            EXPECT_TRUE (std::isfinite (values[i]) && values[i] >= QZ_Parameters[i].minimum && values[i] <= QZ_Parameters[i].maximum)
                << text.substring (0, 60) << " parameter " << i;
        }
        if (! KRTPresetURL::parse (text).accepted)
        {
            EXPECT_EQ (values, before) << text.substring (0, 60);
        }
    }

    // Pasted through the menu: a huge exponent is no number (the parameter
    // returns to its default), a number beyond the range takes its end.
    struct Paste
    {
        const char* query;
        float targetLufs, trimUpGlide;
    };
    for (const Paste& paste : { Paste { "?tl=-2e4294967297&ugt=500", QZ_Parameters[1].defaultValue, 500.0f },
                                Paste { "?tl=-23.5e2147483648", QZ_Parameters[1].defaultValue, QZ_Parameters[37].defaultValue },
                                Paste { "?tl=5&ugt=1", QZ_Parameters[1].maximum, QZ_Parameters[37].minimum },
                                Paste { "?tl=-1e39&ugt=1e7", QZ_Parameters[1].minimum, QZ_Parameters[37].maximum } })
    {
        processor.parameters[1]->setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage (1, -14.0f));
        juce::SystemClipboard::copyTextToClipboard (base + paste.query);
        popupMenuFinishedCallback (KRTMenuId::encode (KRTMenuId::PasteURL, 0), editor.get(), {});
        const auto values = processor.getParameterValues();
        EXPECT_EQ (values[1], paste.targetLufs) << paste.query;
        EXPECT_EQ (values[37], paste.trimUpGlide) << paste.query;
    }

    // An address never leaves a trigger pressed: the triggers it names are at
    // their defaults after the paste, as if it had left them out.
    juce::SystemClipboard::copyTextToClipboard (base + "?tl=-14&rstm=1&apmo=1&apst=1&aplt=1&apbst=1&apblt=1");
    popupMenuFinishedCallback (KRTMenuId::encode (KRTMenuId::PasteURL, 0), editor.get(), {});
    const auto pasted = processor.getParameterValues();
    EXPECT_EQ (pasted[1], -14.0f);
    for (unsigned i = 0; i < QZParameterCount; ++i)
        if (QZ_Parameters[i].trigger == 1)
        {
            EXPECT_EQ (pasted[i], QZ_Parameters[i].defaultValue) << QZ_Parameters[i].shortIds.front();
        }

    // The manual opens through the opener found first on PATH, without a shell.
    OpenerStub stub;
    ASSERT_TRUE (stub.ready);
    popupMenuFinishedCallback (KRTMenuId::encode (KRTMenuId::Manual, 0), editor.get(), {});
    EXPECT_EQ (stub.lines(), OpenerStub::startedBy (KRTProductLinks::manual()));
}

// The "?" of the save dialog, opened from the menu: its help page (one of
// the product's own addresses) opens through the product's opener, started
// by us without a shell and collected once it ends.
TEST_F (EditorMenus, TheDialogsHelpLinkOpensThroughTheProductsOpener)
{
    popupMenuFinishedCallback (KRTMenuId::encode (KRTMenuId::CreatePreset, 0), editor.get(), {});
    auto content = editor->getModalViewer().getContent();
    ASSERT_NE (content, nullptr);
    auto* link = findInTree<KRTClickableLink> (*content);
    ASSERT_NE (link, nullptr);

    OpenerStub stub;
    ASSERT_TRUE (stub.ready);
    const juce::Point<float> centre = link->getLocalBounds().getCentre().toFloat();
    link->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 1.0f, 0, 0, 0, 0, link, link,
                       juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false });
    // Started by this process itself, so collecting it is ours: no zombie.
    EXPECT_EQ (stub.lines(), OpenerStub::startedBy (KRTProductLinks::presetURLHelp()));
    EXPECT_TRUE (stub.reaped());
}

TEST (ContextMenuTarget, WhatARightClickPointsAt)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;
    const auto parameter = [&processor] (int i) { return dynamic_cast<KRTAudioParameter*> (processor.getParameters()[i]); };
    KRTSketchPublic sketchHost;
    juce::Component window;
    window.setBounds (0, 0, 600, 372);
    KRTSlider target (*parameter (1), 1, KRTSlider::Single, 10);
    target.setBounds (300, 100, 40, 150);
    KRTSketchControl gain (*parameter (6), 6, &sketchHost);
    gain.setBounds (100, 100, 120, 80);
    gain.getSketchPainter().hitRect.staged = { 10, 10, 50, 30 };
    gain.getSketchPainter().hitRect.performUpdate();
    window.addAndMakeVisible (target);
    window.addAndMakeVisible (gain);
    ignoreXErrors();
    window.addToDesktop (0);
    window.setVisible (true);

    std::array<KRTControl*, QZParameterCount> controls {};
    controls[1] = &target;
    controls[6] = &gain;
    struct Case
    {
        juce::Point<int> at;
        int parameter; // -1: no target
        int sketch;    // -1: none
        const char* header;
        bool fromSketchHit;
    };
    const std::vector<Case> cases {
        { { 320, 150 }, 1, -1, "Target LUFS", false },
        { { 120, 120 }, 6, -1, "Gain Range", true },         // the sketch control's own active area
        { { 200, 170 }, 6, 1, "Loudness History", false },   // its rectangle, off the active area: the display element
        { { 10, 10 }, -1, -1, "", false },
    };
    for (const auto& c : cases)
    {
        const auto found = KRTContextMenu::findTarget ({ c.at, &window }, controls);
        EXPECT_EQ (found.info.parameter.isValid() ? (int) found.info.parameter.get() : -1, c.parameter) << c.at.toString();
        EXPECT_EQ (found.info.sketch.isValid() ? found.info.sketch.get() : -1, c.sketch) << c.at.toString();
        EXPECT_EQ (found.header, c.header) << c.at.toString();
        EXPECT_EQ (found.fromSketchHit, c.fromSketchHit) << c.at.toString();
    }
    window.removeFromDesktop();
}

// One hidden panel over the main area, beneath the preset toolbar and above
// the banners. The presets button opens it through the modal stack, its
// dialogs stack above it, and every way of closing it puts the button back.
TEST_F (EditorMenus, ThePresetBrowserOpensClosesAndStacksItsDialogs)
{
    auto* view = findInTree<KRTPresetView> (*editor);
    auto* toolbar = findInTree<KRTMainToolbar> (*editor);
    ASSERT_TRUE (view != nullptr && toolbar != nullptr);
    EXPECT_FALSE (view->isVisible());
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (0, 0, 538, 320));
    auto* container = view->getParentComponent();
    const int at = container->getIndexOfChildComponent (view);
    EXPECT_NE (dynamic_cast<KRTBannerToolbar*> (container->getChildComponent (at - 1)), nullptr);
    EXPECT_EQ (container->getChildComponent (at + 1), toolbar);

    auto* button = toolbar->getButton (QZTaskPresetName);
    ASSERT_NE (button, nullptr);
    const auto dialog = [this] { return std::dynamic_pointer_cast<KRTPresetModal> (editor->getModalViewer().getContent()); };
    const auto open = [&] {
        button->setValue (1, false); // as a click leaves it
        editor->presetViewRequested (true);
        ASSERT_EQ (editor->getModalState(), KRTModalStack::PresetBrowser);
        EXPECT_TRUE (view->isVisible());
        EXPECT_FALSE (editor->getModalViewer().isVisible());
    };
    const auto expectClosed = [&] (const char* route) {
        EXPECT_EQ (editor->getModalState(), KRTModalStack::None) << route;
        EXPECT_FALSE (view->isVisible()) << route;
        EXPECT_FALSE (editor->getModalViewer().isVisible()) << route;
        EXPECT_EQ (button->getValue(), 0u) << route;
    };

    open();
    editor->presetViewRequested (false);
    expectClosed ("the presets button");

    open();
    view->closeViewSignal();
    expectClosed ("the panel's close button");

    // A dialog from the panel covers the window; Cancel goes back to the
    // panel, a finished save closes both levels.
    open();
    view->modalRequestSignal (KRTPresetModal::getModalSettingsForType (KRTPresetModal::Save));
    EXPECT_EQ (editor->getModalState(), KRTModalStack::PresetDialog);
    EXPECT_FALSE (view->isVisible());
    ASSERT_NE (dialog(), nullptr);
    EXPECT_TRUE (editor->getModalViewer().isVisible());
    dialog()->closeRequested (1);
    EXPECT_EQ (editor->getModalState(), KRTModalStack::PresetBrowser);
    EXPECT_TRUE (view->isVisible());
    view->modalRequestSignal (KRTPresetModal::getModalSettingsForType (KRTPresetModal::Save));
    dialog()->closeRequested (2);
    expectClosed ("a dialog closing two levels");

    // A request for a preset the list does not have shows nothing.
    open();
    auto unknown = KRTPresetModal::getModalSettingsForType (KRTPresetModal::Delete);
    unknown.insertStringForKey (KRTModalSettings::Key::PresetUUID, "no such preset");
    view->modalRequestSignal (unknown);
    EXPECT_EQ (editor->getModalState(), KRTModalStack::PresetBrowser);
    EXPECT_TRUE (view->isVisible());

    // The panel's menus block the window's clicks while they show.
    view->popupShowingSignal (true);
    EXPECT_TRUE (editor->isPopupShowing());
    view->popupShowingSignal (false);
    EXPECT_FALSE (editor->isPopupShowing());
}
