/*
 * Builds a title row for popup menus that cannot be chosen, drawn and measured in the header style
 * of a KRTLookAndFeel; addHeader creates it and hands ownership to the menu.
 */
#include "KRTPopupMenu.h"

#include "KRTLookAndFeel.h"
#include "KRTSkiaComponent.h"

// Passing false means the row is not triggered automatically, so a click on it does not trigger a
// menu item.
KRTPopupMenu::Header::Header() : juce::PopupMenu::CustomComponent (false) {}

KRTPopupMenu::Header::~Header() = default;

void KRTPopupMenu::Header::paint (juce::Graphics& g)
{
    auto* lf = dynamic_cast<KRTLookAndFeel*> (&getLookAndFeel());
    if (lf == nullptr)
        return;
    const auto area = getLocalBounds();
    KRTSkiaComponent::simpleSkiaPaintOnce (g, area.toFloat(), [&] (SkCanvas* canvas) {
        // Draws the item the menu has attached when there is one, otherwise an item built from the
        // component's name.
        lf->drawSkiaPopupMenuItem (canvas, area, false, getItem() != nullptr ? *getItem() : juce::PopupMenu::Item (getName()), true);
    });
}

std::unique_ptr<juce::AccessibilityHandler> KRTPopupMenu::Header::createAccessibilityHandler()
{
    return nullptr;
}

void KRTPopupMenu::Header::getIdealSize (int& width, int& height)
{
    if (auto* lf = dynamic_cast<KRTLookAndFeel*> (&getLookAndFeel()))
        lf->getIdealPopupMenuItemSize (getName(), false, 22, width, height, true);
}

void KRTPopupMenu::addHeader (const juce::String& text)
{
    auto* header = new Header();
    header->setName (text);
    addCustomItem (-1, std::unique_ptr<juce::PopupMenu::CustomComponent> (header), nullptr, text);
}
