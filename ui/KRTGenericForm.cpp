/*
 * Places a form's rows by transforms only: each row is shifted horizontally within the widest
 * non-floating row and stacked vertically, then the whole block is moved within the component. A
 * Tab traverser walks its own copy of the row list in order, wrapping and skipping rows that
 * cannot take the focus. Rows must be given through addComponents before resized has anything to
 * place.
 */
#include "KRTGenericForm.h"

#include <algorithm>

void KRTGenericForm::addComponents (std::vector<std::shared_ptr<juce::Component>> newRows)
{
    // Children are removed last to first, so each index stays valid while the loop runs.
    for (int i = getNumChildComponents() - 1; i >= 0; --i)
        removeChildComponent (i);
    rows = std::move (newRows);
    for (const auto& row : rows)
    {
        if (auto widget = std::dynamic_pointer_cast<KRTComponent> (row))
            addKRTComponent (widget, true);
        else
        {
            row->setVisible (true);
            addChildComponent (row.get(), -1);
        }
    }
    skiaRepaintChildren();
}

int KRTGenericForm::roundHalfAway (float value)
{
    // Using 0.49999997 rather than 0.5 keeps the largest float below one half at 0: 0.49999997 +
    // 0.49999997 = 0.99999994 truncates to 0, while adding 0.5 would round to 1.0. Meanwhile 2.5
    // still gives 3 and −2.5 gives −3.
    return (int) (value + (value < 0.0f ? -0.49999997f : 0.49999997f));
}

void KRTGenericForm::resized()
{
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    const auto floating = [] (const juce::Component& row) { return (bool) row.getProperties().getWithDefault ("floating", false); };
    int blockWidth = 0;
    // Only non-floating rows set the block width, as the right edge of the widest one.
    for (const auto& row : rows)
        if (row != nullptr && ! floating (*row))
            blockWidth = std::max (blockWidth, row->getRight());
    int y = 0;
    for (const auto& row : rows)
    {
        if (row == nullptr)
            continue;
        // This first setTransform replaces any earlier transform, so repeated resized calls do not
        // accumulate. With a block width of 200, a row at x 0 with width 100 moves right by 50.
        // Each non-floating row then advances y by its bottom edge, so its own y works as the gap
        // above it.
        row->setTransform (juce::AffineTransform::translation (
            (float) roundHalfAway ((float) (blockWidth - row->getWidth() - row->getX()) * 0.5f), (float) y));
        if (! floating (*row))
            y += row->getBottom();
    }
    const int dx = roundHalfAway ((float) (w - blockWidth) * 0.5f);
    // The block is centred horizontally, and vertically moved by the golden-section fraction of
    // the free height: h 500 with rows ending at 300 gives round(200 × 0.38196602) = 76.
    const int dy = goldenSection ? roundHalfAway ((float) (h - y) * 0.38196602f) : 0;
    for (const auto& row : rows)
        if (row != nullptr)
            row->setTransform (row->getTransform().translated ((float) dx, (float) dy));
}

std::unique_ptr<juce::ComponentTraverser> KRTGenericForm::createKeyboardFocusTraverser()
{
    return std::make_unique<GenericFormFocusTraverser> (rows);
}

KRTGenericForm::GenericFormFocusTraverser::GenericFormFocusTraverser (std::vector<std::shared_ptr<juce::Component>> r)
    : rows (std::move (r))
{
}

KRTGenericForm::GenericFormFocusTraverser::~GenericFormFocusTraverser() = default;

juce::Component* KRTGenericForm::GenericFormFocusTraverser::step (juce::Component* current, int direction) const
{
    const int n = (int) rows.size();
    if (n == 0)
        return nullptr;
    // The current row is found by its last matching index. An unknown current starts the walk at
    // the first row going forward, or at the last row going backward.
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (rows[(size_t) i].get() == current)
            at = i;
    // One pass at most: a form where nothing takes the focus gives none.
    for (int tried = 0; tried < n; ++tried)
    {
        // n is added before the modulo so that stepping back wraps: from row 0 of 3, going
        // backward gives 2. After n tries the walk reaches the current row itself, so a lone
        // focusable current row is returned.
        at = at < 0 ? (direction > 0 ? 0 : n - 1) : (at + direction + n) % n;
        auto* candidate = rows[(size_t) at].get();
        if (candidate != nullptr && candidate->getWantsKeyboardFocus() && candidate->isEnabled())
            return candidate;
    }
    return nullptr;
}

juce::Component* KRTGenericForm::GenericFormFocusTraverser::getNextComponent (juce::Component* current)
{
    return step (current, 1);
}

juce::Component* KRTGenericForm::GenericFormFocusTraverser::getPreviousComponent (juce::Component* current)
{
    return step (current, -1);
}
