/*
 * Builds the sidebar's task buttons from the task-button table and lays them out. The constructor
 * makes one button per sidebar row through createButton, which sets up only the advanced-pane,
 * plug-in-menu and product-page ids and skips any other id. resized places the buttons from the
 * same table. Buttons live both in the buttons map and as children, so the destructor empties the
 * map while the component bases still exist.
 */
#include "KRTTaskButtons.h"

KRTTaskButtons::KRTTaskButtons()
{
    for (const auto& [id, row] : QZ_TaskButtons)
        if (row.section == QZSectionSidebar)
            createButton (id);
    setInterceptsMouseClicks (false, true);
    const int x = (int) QZ_Sidebar.getX();
    // The strip runs from the sidebar's left edge to x 600, so its width is 600 minus that edge.
    setBounds (x, 0, 600 - x, 372);
}

KRTTaskButtons::~KRTTaskButtons()
{
    buttons.clear();
}

void KRTTaskButtons::createButton (QZTaskButtonId id)
{
    const auto& row = QZ_TaskButtons.at (id);
    const float size = (float) row.glyphSize;
    const juce::Colour white (0xFFFFFFFFu);
    std::unique_ptr<KRTTextButton> b;
    juce::AttributedString text;

    switch (id)
    {
        case QZTaskAdvancedPane:
            // Two states let the advanced-pane button show open (1) and closed (0).
            b = std::make_unique<KRTTextButton> ((unsigned) id, 2u);
            text.append (juce::String::charToString (0xE118), juce::Font ("Tlm Symbols", size, juce::Font::plain), white);
            break;
        case QZTaskPluginMenu:
        case QZTaskProductPage:
            b = std::make_unique<KRTTextButton> ((unsigned) id, 1u);
            text.append (id == QZTaskPluginMenu ? "D" : "A", juce::Font ("Vezuri Rivarir", size, juce::Font::plain), white);
            b->cyclesOnClick = false;
            b->handCursor = true;
            b->painter->data.staged.style = KRTTextButton::roundedRectangle;
            b->painter->data.staged.offset = {};
            break;
        default:
            // Any other id gets no button and no map entry, so getButton returns nullptr for it.
            return;
    }

    b->setButtonText (text, false);
    b->setWantsKeyboardFocus (false);
    b->setTipText (getStringForButton (id));
    b->painter->data.staged.dropShadow = false;
    b->pushData();
    addAndMakeVisible (*b);
    buttons[id] = std::move (b);
}

void KRTTaskButtons::setButtonValue (QZTaskButtonId id, unsigned value)
{
    if (auto* b = getButton (id))
        b->setValue (value, false);
}

KRTTextButton* KRTTaskButtons::getButton (QZTaskButtonId id) const
{
    const auto found = buttons.find (id);
    return found != buttons.end() ? found->second.get() : nullptr;
}

juce::String KRTTaskButtons::getStringForButton (QZTaskButtonId id)
{
    switch (id)
    {
        case QZTaskAdvancedPane: return "Advanced Controls";
        case QZTaskPluginMenu: return "Show Plugin Options";
        case QZTaskProductPage: return "Get Current Settings";
        default: return {};
    }
}

void KRTTaskButtons::resized()
{
    for (const auto& [id, button] : buttons)
    {
        const auto& r = QZ_TaskButtons.at (id).bounds;
        // Table x is in window units, so the strip's own x is subtracted; y is used as given.
        button->setBounds ((int) r.getX() - getX(), (int) r.getY(), (int) r.getWidth(), (int) r.getHeight());
    }
}

bool KRTTaskButtons::update (bool force)
{
    for (const auto& [id, button] : buttons)
        button->update (force);
    return false;
}
