#pragma once

// The dialog side that the four preset editors share: the control
// operations over an editor_dialog, the two shortcut choosers with their
// popups, the modal run.  Each editor's `_mfc` class derives from
// preset_editor_mfc<its logic class>.

#include "core/application.h"
#include "gui/base_wnd.h"
#include "platform/control.h"
#include "gui/gui_check_box.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_group.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_theme.h"
#include "platform/control_messages.h"
#include "platform/message.h"
#include "preferences/editors/editor_dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

// Shared by the dialog sides of every editor: the theme's general dialog
// part and the application's icon.
void dress_editor_dialog(const std::shared_ptr<application>& app, editor_dialog* dialog);
// The text operations of the control operations, by control kind.
void set_editor_control_text(editor_dialog* dialog, int code, const std::wstring& text);
std::wstring editor_control_text(editor_dialog* dialog, int code);
// Focuses a control; an edit box gets its whole text selected.
void focus_editor_control(editor_dialog* dialog, int code);
// Check box or radio button state; -1 for any other control.
int editor_check_state(editor_dialog* dialog, int code);
bool set_editor_check_state(editor_dialog* dialog, int code, int state);

template <typename Logic>
class preset_editor_mfc : public Logic, public editor_dialog_client
{
public:
    using Logic::Logic;

    std::vector<std::wstring> modifier_choices;
    std::vector<std::wstring> key_choices;
    int modifier_choice = -1;
    int key_choice = -1;

    int do_modal(const std::shared_ptr<base_wnd>& parent) override
    {
        m_dialog = std::make_unique<editor_dialog>(Logic::template_id, Logic::controls(), *this);
        const int result = this->run_modal_in(parent, *m_dialog, resource_module(nullptr), Logic::template_id);
        on_dialog_closing();
        m_dialog.reset();
        return result == 1 ? 1 : 0;
    }

    // The dialog while it runs (null otherwise).
    editor_dialog* dialog() const { return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr; }

    void on_init() override
    {
        Logic::on_init();
        dress_editor_dialog(this->get_application(), dialog());
        on_initialised();
    }

    void enable_control(int code, bool enabled) override
    {
        if (platform::window* c = dialog() ? dialog()->control(code) : nullptr) {
            if (gui_combo_box* b = dialog()->chooser(code))
                b->enable(enabled);
            else
                c->enable(enabled);
        }
    }
    void set_control_state(int code, int state) override
    {
        const auto& p = this->properties();
        if (code == p.modifier)
            choose(code, modifier_choices, modifier_choice, state);
        else if (code == p.key)
            choose(code, key_choices, key_choice, state);
        else
            set_editor_check_state(dialog(), code, state);
    }
    void set_control_text(int code, const std::wstring& text) override
    {
        set_editor_control_text(dialog(), code, text);
    }
    int get_control_state(int code) override
    {
        const auto& p = this->properties();
        if (code == p.modifier)
            return modifier_choice;
        if (code == p.key)
            return key_choice;
        return editor_check_state(dialog(), code);
    }
    void get_control_text(int code, std::wstring& out) override { out = editor_control_text(dialog(), code); }
    void focus_control(int code) override { focus_editor_control(dialog(), code); }
    void add_modifier_choice(const std::wstring& text) override { modifier_choices.push_back(text); }
    void add_key_choice(const std::wstring& text) override { key_choices.push_back(text); }

    // editor_dialog_client
    void on_control_command(int code, int notification) override
    {
        const auto& p = this->properties();
        if ((code == p.modifier || code == p.key) && notification == platform::bn::clicked) {
            show_shortcut_menu(code);
            return;
        }
        this->on_control(code, notification);
    }
    void on_enter() override { Logic::on_enter(); }
    void on_escape() override
    {
        if (m_dialog)
            m_dialog->end_dialog(platform::id_cancel);
    }

    // The chooser's popup of its entries; a chosen entry is shown, the item
    // waits for OK.
    void show_shortcut_menu(int code)
    {
        editor_dialog* d = dialog();
        if (!d)
            return;
        const bool modifier = code == this->properties().modifier;
        const int index = d->track_choices(code, modifier ? modifier_choices : key_choices);
        if (index >= 0)
            set_control_state(code, index);
    }

protected:
    // After the logic's on_init and the dressing (the bars are given their
    // item here).
    virtual void on_initialised() {}
    // Before the dialog goes.
    virtual void on_dialog_closing() {}

private:
    std::unique_ptr<editor_dialog> m_dialog;

    void choose(int code, const std::vector<std::wstring>& entries, int& chosen, int index)
    {
        chosen = index;
        if (gui_combo_box* b = dialog() ? dialog()->chooser(code) : nullptr)
            b->set_text(index >= 0 && index < int(entries.size()) ? entries[std::size_t(index)] : std::wstring());
    }
};

} // namespace vemi
