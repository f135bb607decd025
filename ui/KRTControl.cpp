/*
 * Binds one parameter to its on-screen widget, using the parameter's row in QZ_Parameters. The
 * constructor gathers the enablers, installs a painter and sets the first dim state. A value
 * change stages data on the painter, starts the value animation and sets `needsUpdate`. The
 * editor's per-tick `update` consumes that flag, eases the dim, commits delayed typed entry and
 * repaints while anything is busy, then ticks every animation. The text is rebuilt as attributed
 * strings with unit symbols, a caret and a shadow.
 */
#include "KRTControl.h"

#include "KRTAudioParameter.h"
#include "KRTControlPainter.h"
#include "KRTParameterRow.h"

#include <algorithm>
#include <cmath>

namespace
{
// True when `index` appears anywhere in `v`.
bool lists (const std::vector<std::uint32_t>& v, unsigned index)
{
    return std::find (v.begin(), v.end(), index) != v.end();
}

/** The symbol-font text of a unit text or sign; other texts unchanged. */
juce::String symbolFor (const juce::String& s)
{
    // Matches are exact and case-sensitive on the whole string: "kHz" gets its symbol, but "khz"
    // or "10 kHz" comes back unchanged.
    static const std::pair<const char*, juce::juce_wchar> table[] = {
        { "dB/Oct", 0xE800 }, { "kHz", 0xE801 }, { "Hz", 0xE802 }, { "dB", 0xE803 }, { "BPM", 0xE808 },
        { "s", 0xE805 },      { "ms", 0xE806 },  { "x", 0xE809 },  { "#", 0x266F }, { "b", 0x266D },
    };
    for (const auto& [text, symbol] : table)
        if (s == text)
            return juce::String::charToString (symbol);
    return s;
}
} // namespace

// Delegates with row `i` of QZ_Parameters, so the table entry at the parameter's index describes
// this control.
KRTControl::KRTControl (KRTAudioParameter& p, unsigned i, KRTControlConfig c)
    : KRTControl (p, i, c, QZ_Parameters.at (i))
{
}

KRTControl::KRTControl (KRTAudioParameter& p, unsigned i, KRTControlConfig c, const QZParameter& ownRow)
    : KRTFocusRing ((std::int32_t) i),
      parameter (p),
      index (i),
      config (c),
      row (ownRow),
      isSketchKind (row.controlKind == 12),
      negatable (row.automationKind == 0 && row.minimum < 0.0f && row.maximum > 0.0f),
      lockable (KRTParameterRow::lockable (row))
{
    // This is read before the painter is built, because the painter is constructed from
    // `currentValue`.
    currentValue = parameter.getValue();
    textInput.onChange = [this] (juce::String text) { onTextChange (text); };

    // Enablers (parameters that can dim this control) only combine under rule 1.
    if (row.dimRule == 1)
        for (unsigned source = 1; source < QZParameterCount; ++source)
            if (lists (QZ_Parameters[source].dimTargets, index))
                enablers[source].store (true);

    setTipText (KRTParameterRow::tooltip (row));

    // The painter gets its own animation controllers, this row and the starting value.
    installPainter (std::make_shared<Painter> (this, Painter::controllerCount, QZ_Parameters[index], currentValue));

    // Every flag is cleared before the control's own flag is set, because `updateDim` reads all of
    // them.
    for (auto& flag : disabledFlags)
        flag.store (false);
    const bool nowEnabled = parameter.isEnabled();
    enabled.store (nowEnabled);
    setEnabled (nowEnabled);
    disabledFlags[index].store (! nowEnabled);
    updateDim(); // a control that starts dimmed shows it from the first frame

    setWantsKeyboardFocus (true);
    // This makes the first update build the value text.
    markTextChanged();
}

KRTControl::~KRTControl() = default;

// The control keeps shared ownership in `painter` and also hands the painter to the base class for
// drawing.
void KRTControl::installPainter (std::shared_ptr<Painter> p)
{
    painter = std::move (p);
    setPainter (painter);
}

void KRTControl::markTextChanged()
{
    // The painter's flag and the control's own flag are both raised, for the two sides that read
    // them.
    painter->textChanged.store (true);
    textChanged.store (true);
}

float KRTControl::currentRaw() const
{
    return TLM0029PercentageToParameterFloatValue (index, currentValue);
}

void KRTControl::sendNormalised (float v)
{
    parameter.setValueNotifyingHost (v);
}

void KRTControl::setRaw (float v)
{
    // The raw value is snapped to the parameter's granularity, converted to the normalised range
    // and sent to the host.
    sendNormalised (TLM0029ParameterFloatValueToPercentage (index, TLM0029CoerceValueWithGranularity (index, v, 0)));
}

void KRTControl::setCurrentValue (float normalised)
{
    // An equal value returns early, so repeated notifications neither restart the value animation
    // nor rebuild the text.
    if (normalised == currentValue)
        return;
    currentValue = normalised;
    painter->data.staged.value = normalised;
    painter->data.performUpdate();
    painter->animations.at (Painter::valueAnimation).start();
    onParameterUpdate();
    markTextChanged();
    needsUpdate.store (true);
}

void KRTControl::checkEnablement()
{
    // Acts only when the host-side enablement flips, and feeds the result in as this control's own
    // disabling flag.
    const bool nowEnabled = parameter.isEnabled();
    if (nowEnabled == enabled.load())
        return;
    enabled.store (nowEnabled);
    setEnabled (nowEnabled);
    setDisabledBy (index, ! nowEnabled);
}

void KRTControl::setDisabledBy (unsigned source, bool disabled)
{
    // A source outside the parameter table is ignored.
    if (source >= QZParameterCount)
        return;
    // Dimming is recomputed only when this source's flag actually flips.
    if (disabledFlags[source].exchange (disabled) != disabled)
        updateDim();
}

void KRTControl::updateDim()
{
    bool result = false;
    if (row.dimRule == 1)
    {
        // Dimmed when the master switch or the control itself says so, or
        // when every enabler disables it (no enablers at all dims too).
        bool someEnablerAllows = false;
        // For example, with enablers 3 and 7, flag 3 set and flag 7 clear, parameter 7 still
        // allows the control. With both set, the control dims.
        for (const auto& [source, value] : enablers)
            if (value.load() && ! disabledFlags[source].load())
                someEnablerAllows = true;
        result = disabledFlags[0].load() || disabledFlags[index].load() || ! someEnablerAllows;
    }
    else
    {
        // Rule 0, and any rule without enablers of its own: dimmed while any
        // flag is set, so an unknown rule can never dim a control for good.
        result = std::any_of (disabledFlags.begin(), disabledFlags.end(), [] (const auto& f) { return f.load(); });
    }
    // The dim animation starts only when the dimmed state flips.
    if (dimmed.exchange (result) != result)
        painter->animations.at (Painter::dimAnimation).start();
}

bool KRTControl::update (bool force)
{
    // A hidden control does nothing unless forced.
    if (! isShowing() && ! force)
        return false;

    auto& staged = painter->data.staged;
    auto& animations = painter->animations;
    // The flag is taken with exchange, so a change stored after this point stays for the next
    // tick.
    const bool pending = needsUpdate.exchange (false);
    if (pending || force || animations.at (Painter::dimAnimation).running.load())
    {
        // Eases the dim toward 1 when dimmed and toward 0 when not, one step per tick while the
        // dim animation runs.
        staged.dim = animations.at (Painter::dimAnimation).ease (staged.dim, dimmed.load() ? 1.0f : 0.0f);
        focusRing.colour = KRTParameterRow::colour (row, staged.darkMode == 1);
        painter->data.performUpdate();
    }

    // While the cover animation runs, the text is rebuilt every tick.
    if (animations.at (Painter::coverAnimation).running.load())
        markTextChanged();

    bool typingBusy = false;
    if (config.textEntry == 2)
    {
        // In entry mode 2, typed text is committed once 250 ms pass after the last key.
        if (commitPending && steadyNow() - lastKeyTime > std::chrono::milliseconds (250))
        {
            parseTextInput();
            commitPending = false;
        }
    }
    else if (config.textEntry != 0)
    {
        // In the other entry modes, non-empty typed text keeps the control busy, so the caret
        // keeps being rebuilt.
        typingBusy = textInput.text.isNotEmpty();
    }

    const bool animating = std::any_of (animations.begin(), animations.end(), [] (const auto& a) { return a.running.load(); });
    // Idle: nothing pending, forced, animating or being typed, so no repaint.
    if (! (pending || force || animating || typingBusy))
        return false;

    updateControl();
    skiaRepaint();
    // The animations are ticked after the repaint, so their end signals and the clearing of `jump`
    // follow the frame that used them.
    for (auto& a : animations)
        a.tick();
    return true;
}

void KRTControl::setDisplayPrefs (DisplayPrefs prefs)
{
    auto& staged = painter->data.staged;
    staged.language = (std::uint32_t) prefs.language;
    staged.darkMode = prefs.darkMode;
    staged.hoverMarkers = prefs.hoverMarkers;
    // Turning hover markers off also clears the hover state, so no marker is left showing.
    if (! prefs.hoverMarkers)
        staged.hovered = false;
    painter->data.performUpdate();
    markTextChanged();
    needsUpdate.store (true);
}

void KRTControl::setLocked (bool locked)
{
    auto& staged = painter->data.staged;
    // Rows that cannot be locked ignore this, and an unchanged state causes no update.
    if (! lockable || staged.locked == locked)
        return;
    staged.locked = locked;
    painter->data.performUpdate();
    needsUpdate.store (true);
}

bool KRTControl::isLocked() const noexcept
{
    return painter->data.staged.locked;
}

void KRTControl::setCoveredByModal (bool covered)
{
    auto& staged = painter->data.staged;
    if (staged.coveredByModal == covered)
        return;
    staged.coveredByModal = covered;
    painter->data.performUpdate();
    // The running controller makes the next update busy.
    painter->animations.at (Painter::coverAnimation).start();
}

// Picks white or the row colour for the value text, and makes it transparent while a modal covers
// the control.
juce::uint32 KRTControl::getTextColor (const QZParameter& r, const KRTUserPrefs::DarkMode& darkMode, const bool& covered)
{
    // Text on a filled thumb is white; text drawn straight over the panel or
    // the display (outlined controls, number boxes, the sketch controls)
    // takes the row's colour, which reads on the light and the dark ground.
    const bool coloured = (r.controlKind == 0 && (r.style == 1 || r.style == 6))
                          || (r.controlKind == 6 && (r.style == 1 || r.style == 9)) || r.controlKind == 12;
    juce::Colour c = coloured ? KRTParameterRow::colour (r, darkMode == KRTUserPrefs::DarkMode::On) : juce::Colours::white;
    if (covered)
        c = c.withAlpha ((juce::uint8) 0);
    return c.getARGB();
}

juce::Rectangle<float> KRTControl::cacheText (float sizeOffset)
{
    auto text = std::make_shared<Painter::TextData>();
    // Typed text takes priority over the parameter's own value text.
    if (textInput.text.isNotEmpty())
    {
        TextCacheData request;
        request.isTyped = 1;
        request.sizeOffset = sizeOffset;
        request.typedText = textInput.text;
        request.editing = true;
        setTextCache (text->valueText, request);
    }
    else
    {
        TextCacheData request;
        request.sizeOffset = sizeOffset;
        request.rawValue = currentRaw();
        request.valueCacheKind = isSketchKind ? 1 : 0;
        setTextCache (text->valueText, request);
        // Sketch controls keep the value and its unit in separate caches: kind 1 builds only the
        // value and kind 2 only the unit.
        if (isSketchKind)
        {
            request.valueCacheKind = 2;
            setTextCache (text->suffixText, request);
        }
    }
    // The bounds are read before the text data moves into the staged painter data.
    const auto bounds = text->valueText.getBounds();
    painter->data.staged.textData = std::move (text);
    painter->data.performUpdate();
    return bounds;
}

void KRTControl::setTextCache (KRTTextCache& cache, const TextCacheData& d)
{
    const auto& staged = painter->data.staged;
    juce::String text, suffix;
    bool allowed = true, hasLabel = false;
    if (d.isTyped != 0)
    {
        // For example, typed "eb2" becomes E, the flat sign and 2. The sign is replaced only when
        // its last occurrence is right after the first letter.
        text = d.typedText.get();
        // A sharp or flat right after the note letter is shown as its sign.
        if (text.lastIndexOfChar ('#') == 1)
            text = text.replaceSection (1, 1, symbolFor ("#"));
        if (text.lastIndexOfChar ('b') == 1)
            text = text.replaceSection (1, 1, symbolFor ("b"));
        text = text.toUpperCase();
    }
    else
    {
        const float raw = d.rawValue.get();
        allowed = parameter.isValueAllowed (raw);
        for (const auto& label : row.valueLabels)
            if (std::abs (label.value - raw) <= 0.01f)
                hasLabel = true;
        const auto language = (KRTLanguage::Language) staged.language;
        if (d.valueCacheKind != 2)
            text = KRTAudioParameter::getStringForValue (index, raw, true, language, KRTAudioParameter::ControlText);
        if (d.valueCacheKind != 1)
            suffix = symbolFor (KRTAudioParameter::getSuffixForValue (index, raw, KRTAudioParameter::ControlText));
    }

    const auto* methods = dynamic_cast<const LookAndFeelMethods*> (&getLookAndFeel());
    // Without the window's look-and-feel methods, the default font is used.
    const juce::Font font = methods != nullptr ? methods->getFontForValueString (text, *this, allowed, hasLabel) : juce::Font();
    juce::Colour colour (getTextColor (row, (KRTUserPrefs::DarkMode) staged.darkMode, staged.coveredByModal));
    if (! allowed)
        colour = colour.withAlpha ((juce::uint8) std::min (255L, std::lround (colour.getAlpha() / 2.0)));

    juce::AttributedString attributed;
    attributed.append (text, font.withHeight (font.getHeight() + d.sizeOffset), colour);
    if (suffix.isNotEmpty())
    {
        // Without the window's look-and-feel, unit symbols still need the
        // symbol font that holds them.
        const juce::Font suffixFont = methods != nullptr ? methods->getFontForSuffixString (suffix)
                                      : suffix[0] >= 0xE000 ? juce::Font ("Tlm Symbols", juce::Font().getHeight(), juce::Font::plain)
                                                            : juce::Font();
        attributed.append (suffix, suffixFont.withHeight (suffixFont.getHeight() + d.sizeOffset), colour);
    }
    if (d.isTyped != 0)
    {
        // The caret blinks with a period of 66 updates.
        const juce::Font plain;
        // The phase advances by 1/66 each time typed text is rebuilt, so the caret shows for about
        // 33 builds and hides for about 33.
        const float phase = std::fmod (caretPhase.load() + 1.0f / 66.0f, 1.0f);
        caretPhase.store (phase);
        // The caret height is kept at 0.1 or more, so a negative size offset cannot collapse it.
        attributed.append ("|", plain.withHeight (std::clamp (plain.getHeight() + d.sizeOffset, 0.1f, 10000.0f)),
                           phase < 0.5f ? colour : colour.withAlpha ((juce::uint8) 0));
    }

    // Style 6 right-aligns the text. Text that starts with a symbol-font character uses the symbol
    // alignment, and all other text is centred.
    auto justification = KRTTextCache::Centred;
    if (row.style == 6)
        justification = KRTTextCache::Right;
    else if (text.isNotEmpty() && text[0] >= 0xE000)
        justification = KRTTextCache::Symbol;
    cache.setCacheInternal (attributed, justification, false, 0);
    cache.ownerFlag = d.editing;

    // Styles 3 and 5 get a soft shadow under the value text, but a unit-only cache does not.
    if (d.valueCacheKind != 2 && (row.style == 3 || row.style == 5))
    {
        cache.dropShadow = true;
        // The shadow is black at 16.75 % of the text's alpha, so text that is covered or
        // disallowed casts a fainter shadow.
        cache.shadow.colour = juce::Colour::fromFloatRGBA (0, 0, 0, colour.getFloatAlpha() * 0.1675f).getARGB();
        cache.shadow.dx = cache.shadow.dy = 0;
        cache.shadow.radius = 1;
    }
}
