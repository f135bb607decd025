#include "KRTMainToolbar.h"

#include "KRTParagraph.h"

KRTMainToolbar::KRTMainToolbar()
    : KRTToolbar (QZSectionPresetBar)
{
}

KRTMainToolbar::~KRTMainToolbar() = default;

void KRTMainToolbar::lookAndFeelChanged()
{
    KRTToolbar::lookAndFeelChanged();
    const auto* a = getButton (QZTaskA);
    setABState (a != nullptr && a->getValue() == 1 ? KRTParameterManager::A : KRTParameterManager::B);
    setPresetName (presetName, false);
}

void KRTMainToolbar::setABState (KRTParameterManager::ABState state)
{
    const bool aCurrent = state == KRTParameterManager::A;
    if (auto* copy = getButton (QZTaskABCopy))
    {
        juce::AttributedString text;
        text.append (juce::String::charToString (aCurrent ? 0xE207 : 0xE208),
                     juce::Font ("Tlm Symbols", 20.0f, juce::Font::plain), accent());
        copy->setButtonText (text, false);
        copy->setTipText (aCurrent ? "Copy A to B" : "Copy B to A");
    }
    if (auto* a = getButton (QZTaskA))
        a->setValue (aCurrent ? 1 : 0, false);
    if (auto* b = getButton (QZTaskB))
        b->setValue (aCurrent ? 0 : 1, false);
}

void KRTMainToolbar::setPresetName (const juce::String& name, bool pulse)
{
    presetName = name;
    auto* button = getButton (QZTaskPresetName);
    if (button == nullptr)
        return;

    auto paragraph = std::make_shared<KRTParagraph>();
    // One line: a name too long for the bar ends in an ellipsis.
    paragraph->reset (true);
    paragraph->append (name.toStdString(),
                       { presetDirty ? KRTTextItalic : KRTTextRegular, 14.0f, accent().getARGB(), KRTAlignCentre });
    // Before the bar is placed the button has no width yet: the table's.
    const int width = button->getWidth() > 0 ? button->getWidth() : (int) QZ_TaskButtons.at (QZTaskPresetName).bounds.getWidth();
    paragraph->layout ((float) (width - 20));

    auto data = std::make_shared<KRTTextButton::ButtonData>();
    data->paragraph = std::move (paragraph);
    const std::shared_ptr<const KRTTextButton::ButtonData> shown = std::move (data);
    // Both states show the name: the button stays at 1 while the preset view
    // is open, and a preset chosen there must still be named once it closes.
    for (unsigned state = 0; state < button->stateCount; ++state)
        button->syncButtonCaches (state, shown, pulse && state == button->getValue());
}

void KRTMainToolbar::setPresetDirty (bool modified)
{
    presetDirty = modified;
    setPresetName (presetName, false);
}

void KRTMainToolbar::updateUndoRedoEnable (bool undoPossible, bool redoPossible)
{
    if (auto* undo = getButton (QZTaskUndo))
        undo->setValue (undoPossible ? 1 : 0, false);
    if (auto* redo = getButton (QZTaskRedo))
        redo->setValue (redoPossible ? 1 : 0, false);
}
