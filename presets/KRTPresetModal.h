#pragma once

#include "KRTGenericForm.h"
#include "KRTModalSettings.h"
#include "KRTSignals.h"
#include "KRTTextBlock.h"
#include "KRTTextButton.h"
#include "KRTTextEditorWithLabel.h"
#include "QZDSPParameter.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class KRTPresetController;

/**
 * A preset dialog: a form of rows (title, labelled fields, a toggle, texts,
 * an error line, an action and a Cancel button) shown by the editor in its
 * modal viewer. The kinds save, update, edit, delete and replace differ in
 * their rows and their action. A dialog never closes itself: it asks the
 * editor through `closeRequested` (levels to close) and asks for another
 * dialog through `modalRequested`. A failed action shows its reason in the
 * error line and leaves the dialog open.
 *
 * Message thread only; file access through the controller blocks.
 */
class KRTPresetModal : public KRTGenericForm, public KRTSignals::Trackable
{
public:
    /** Dialog kinds, the requests' Key::Type. */
    enum ModalType : int
    {
        Save = 0,
        Update = 1,
        Edit = 2,
        Delete = 3,
        Replace = 4,
    };

    /** Tab order over the dialog's focus list, wrapping at both ends. */
    class PresetKeyboardFocusTraverser : public juce::ComponentTraverser
    {
    public:
        explicit PresetKeyboardFocusTraverser (const std::vector<std::shared_ptr<juce::Component>>& order);
        juce::Component* getDefaultComponent (juce::Component*) override;
        juce::Component* getNextComponent (juce::Component* current) override;
        juce::Component* getPreviousComponent (juce::Component* current) override;
        std::vector<juce::Component*> getAllComponents (juce::Component*) override;

    private:
        const std::vector<std::shared_ptr<juce::Component>>& order;
    };

    using Values = std::array<float, QZParameterCount>;

    /**
     * The dialog that `settings` asks for, with the values and preset URL of
     * the moment it opens; empty for a Key::Type outside 0 to 4. Throws
     * std::runtime_error "TLMChecked: value not valid" when Key::Type is
     * missing, or when a dialog that acts on a preset lacks Key::PresetUUID
     * or names a uuid the controller does not list.
     */
    static std::shared_ptr<KRTPresetModal> makeModal (std::shared_ptr<KRTPresetController> controller, Values values,
                                                      juce::String presetURL, const KRTModalSettings& settings);

    /** A closable request for `type` and nothing else. */
    static KRTModalSettings getModalSettingsForType (ModalType type);

    ~KRTPresetModal() override;

    /** The name of the preset of Key::PresetUUID; throws when the key is
        missing or no listed preset has that uuid. */
    juce::String getPresetName() const;

    /** Return (any modifiers) runs the action. */
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** The action button or Return. */
    virtual void handleActionClick() = 0;
    /** Asks to close this dialog. */
    virtual void handleCancelClick();
    /** Shows `message` in the error line (replacing the previous one). */
    void setErrorMessage (const std::string& message);

    KRTSignals::Signal<void (unsigned)> closeRequested;
    KRTSignals::Signal<void (KRTModalSettings)> modalRequested;

    std::shared_ptr<KRTPresetController> controller;
    const Values values;
    const juce::String presetURL;
    std::vector<std::shared_ptr<juce::Component>> rowList;
    std::vector<std::shared_ptr<juce::Component>> focusOrder;
    std::shared_ptr<KRTTextBlock> errorBox;
    const KRTModalSettings settings;

protected:
    KRTPresetModal (std::shared_ptr<KRTPresetController> controller, Values values, juce::String presetURL,
                    KRTModalSettings settings);

    // Row builders.
    void addTitle (const juce::String& title);
    std::shared_ptr<KRTTextEditorWithLabel> makeNewTextEditorWithLabel (std::string label, bool optional);
    std::shared_ptr<KRTTextEditorWithLabel> makeNameEditor (std::string text, std::string placeholder);
    std::shared_ptr<KRTTextEditorWithLabel> makeNoteEditor (std::string text);
    std::shared_ptr<KRTComponentWithLabel<KRTTextButton>> makeToggleWithLabel (std::string label);
    std::shared_ptr<KRTTextEditorWithLabel> makeUrlRow();
    void addHelpLink();
    void addShareText();
    void addErrorMessageBox();
    void addActionCancelButtons (const std::string& actionText);
    /** Hands the rows to the form. */
    void finishRows();

    /** The request's uuid (throws when missing). */
    juce::String requestUUID() const;
    /** Whether the controller lists `uuid`. */
    bool isListed (const juce::String& uuid) const;
};
