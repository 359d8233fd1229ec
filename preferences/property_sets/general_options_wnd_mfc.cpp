// The dialog side of the general options editor: the page form (template
// 2103, a child without OK and Cancel) and the modal form (2102).
#include "core/application.h"
#include "db/preferences/property_set_base.h"
#include "platform/control_messages.h"
#include "preferences/editors/editor_dialog.h"
#include "preferences/editors/preset_editor_mfc.h"
#include "preferences/property_sets/general_options_wnd.h"
#include "preferences/property_sets/property_set_factories.h"

#include <map>
#include <vector>

namespace vemi {

namespace {

// Template of the page form; create_modeless passes it both to the editor_dialog and to
// create_page_form.
constexpr int general_page_template = 2103;
constexpr int general_modal_template = 2102;

// Maps each general_options_wnd control code to its dialog resource id and kind; only the modal
// form adds the OK and Cancel buttons, with resource ids 1 and 2.
std::vector<editor_control> general_controls(bool modal)
{
    using k = editor_control_kind;
    using w = general_options_wnd;
    std::vector<editor_control> table = {
        {w::language_group, 2316, k::group},
        {w::language, 2324, k::chooser},
        {w::viewer_group, 2317, k::group},
        {w::filter_label, 2318, k::label},
        {w::filter, 2321, k::chooser},
        {w::study_order_label, 2319, k::label},
        {w::study_order, 2322, k::chooser},
        {w::series_order_label, 2320, k::label},
        {w::series_order, 2323, k::chooser},
        {w::wheel, 2325, k::check},
        {w::export_templates, 2327, k::check},
        {w::custom_export, 2326, k::check},
        {w::define_templates_button, 2024, k::button},
        {w::never_save, 2389, k::radio},
        {w::always_save, 2390, k::radio},
        {w::ask_save, 2391, k::radio},
        {w::auto_hide, 2328, k::check},
        {w::pixel_size, 2380, k::edit},
        {w::pixels_label, 2455, k::label},
    };
    if (modal) {
        table.push_back({w::ok_button, 1, k::button});
        table.push_back({w::cancel_button, 2, k::button});
    }
    return table;
}

// True for the four controls whose value is an index into a list of texts kept in m_choices rather
// than a check state; the value, choice and command methods below all branch on it.
bool general_is_choice_list(int id)
{
    return id == general_options_wnd::language || id == general_options_wnd::filter ||
           id == general_options_wnd::study_order || id == general_options_wnd::series_order;
}

// Holds two forms: m_page points at a page dialog owned by the window that create_page_form built,
// and m_modal owns the modal dialog only while do_modal runs.
class general_options_wnd_mfc final : public general_options_wnd, public editor_dialog_client
{
public:
    using general_options_wnd::general_options_wnd;
    ~general_options_wnd_mfc() override = default;

    int create_modeless(const std::shared_ptr<page_window>& parent, int, int show) override
    {
        auto dialog = std::make_unique<editor_dialog>(general_page_template, general_controls(false), *this);
        return create_page_form(*this, parent, std::move(dialog), general_page_template, show, m_page);
    }

    int do_modal(const std::shared_ptr<base_wnd>& parent) override
    {
        auto dialog = std::make_unique<editor_dialog>(general_modal_template, general_controls(true), *this);
        const int result = run_modal_form(*this, parent, std::move(dialog), general_modal_template, m_modal);
        // Dropping the modal dialog lets dialog() fall back to the page, or to null.
        m_modal.reset();
        return result;
    }

    void on_init() override
    {
        general_options_wnd::on_init();
        // Dresses whichever form is live; dialog() answers null while neither has a handle.
        dress_editor_dialog(get_application(), dialog());
    }

    void on_destroy() override
    {
        general_options_wnd::on_destroy();
        // The page dialog is owned elsewhere, so the pointer is dropped to keep dialog() from
        // reaching it after destruction.
        m_page = nullptr;
    }

    editor_dialog* dialog() const
    {
        editor_dialog* d = m_modal ? m_modal.get() : m_page;
        // Null when neither form exists or the chosen one has no window handle yet, so every
        // control operation below must cope with a null dialog.
        return d && d->handle() ? d : nullptr;
    }

    // ---- control operations ----
    void set_control_value(int id, int value) override
    {
        if (general_is_choice_list(id)) {
            // Example: after three texts were added for language, value 2 shows the third and
            // value 3 or -1 changes nothing. operator[] creates an empty list for an id never
            // filled, so nothing shows.
            const auto& list = m_choices[id];
            if (value >= 0 && value < int(list.size()))
                set_editor_control_text(dialog(), id, list[std::size_t(value)]);
            return;
        }
        // The three save radios are driven as one control through the ask_save code: 0, 1 or 2
        // checks never_save, always_save or ask_save and clears the others, which takes those
        // codes to be consecutive.
        if (id == ask_save) {
            if (value < 0 || value > 2)
                return;
            for (int r = never_save; r <= ask_save; ++r)
                set_editor_check_state(dialog(), r, r - never_save == value ? 1 : 0);
            return;
        }
        // Any other code is a check box: only 1 checks it, every other value clears it.
        set_editor_check_state(dialog(), id, value == 1 ? 1 : 0);
    }
    void set_control_text(int id, const std::wstring& value) override { set_editor_control_text(dialog(), id, value); }
    std::wstring get_control_text(int id) override
    {
        // Only the pixel size edit is read as text; other ids answer empty.
        return id == pixel_size ? editor_control_text(dialog(), id) : std::wstring();
    }
    int get_control_value(int id) override
    {
        if (general_is_choice_list(id)) {
            // The shown text is looked up in the list, so a text not in it answers -1 and, of two
            // equal texts, the first index wins.
            const std::wstring shown = editor_control_text(dialog(), id);
            const auto& list = m_choices[id];
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i] == shown)
                    return int(i);
            return -1;
        }
        if (id == ask_save) {
            // Answers 0, 1 or 2 for the first checked radio, or -1 when none is checked.
            for (int r = never_save; r <= ask_save; ++r)
                if (editor_check_state(dialog(), r) == 1)
                    return r - never_save;
            return -1;
        }
        return editor_check_state(dialog(), id);
    }
    void add_control_choice(int id, const std::wstring& value) override
    {
        // Texts for other ids are dropped; duplicates are kept, so adding a list twice doubles it.
        if (general_is_choice_list(id))
            m_choices[id].push_back(value);
    }
    void enable_control(int id, int enable) override
    {
        if (platform::window* c = dialog() ? dialog()->control(id) : nullptr)
            c->enable(enable != 0);
    }
    void show_control(int id, int show) override
    {
        // Only the save radios can be hidden, and the three show or hide together.
        if (id != ask_save || !dialog())
            return;
        for (int r = never_save; r <= ask_save; ++r)
            if (platform::window* c = dialog()->control(r))
                c->show(show ? platform::sw_show_na : platform::sw_hide);
    }
    void focus_control(int id) override
    {
        if (id == pixel_size)
            focus_editor_control(dialog(), id);
    }

    // ---- editor_dialog_client ----
    void on_control_command(int code, int notification) override
    {
        // A click opens the list through track_choices and hands its answer to on_choice; other
        // notifications from these controls are ignored.
        if (general_is_choice_list(code)) {
            if (notification == platform::bn::clicked && dialog())
                on_choice(code, dialog()->track_choices(code, m_choices[code]));
            return;
        }
        if (code == pixel_size) {
            // Of the edit's notifications only losing focus commits the pixel size; on_enter
            // commits it on the page as well.
            if (notification == platform::en::kill_focus)
                commit_pixel_size();
            return;
        }
        if (notification != platform::bn::clicked)
            return;
        // Remaining clicks go to the templates button, the modal-only OK and Cancel, or otherwise
        // on_check for the check boxes and radios.
        if (code == define_templates_button)
            define_templates();
        else if (code == ok_button)
            end_modal(1);
        else if (code == cancel_button)
            end_modal(0);
        else
            on_check(code);
    }
    void on_enter() override
    {
        // In the modal form Enter acts as OK; on the page it closes nothing and, when the pixel
        // size edit has focus, commits it and puts focus back on it.
        if (m_modal) {
            end_modal(1);
            return;
        }
        if (dialog() && dialog()->focused_code() == pixel_size) {
            commit_pixel_size();
            focus_control(pixel_size);
        }
    }
    void on_escape() override
    {
        if (m_modal)
            end_modal(0);
    }

private:
    editor_dialog* m_page = nullptr;
    std::unique_ptr<editor_dialog> m_modal;
    // Choice texts per choice-list control; the vector index is the value that set_control_value
    // and get_control_value exchange.
    std::map<int, std::vector<std::wstring>> m_choices;
};

// Answers the set itself when its id equals id, otherwise null; an empty set gives null.
std::shared_ptr<db::property_set_base<wchar_t>> of_id(const editor_property_set& set, const wchar_t* id)
{
    return set && set->id() == id ? set : nullptr;
}

} // namespace

std::shared_ptr<wnd> create_general_options_wnd(const std::shared_ptr<application>& app,
                                                const editor_property_set& set, int notify)
{
    // An empty set still gets an editor with no set; a set of another id gets none.
    if (set && !of_id(set, L"PS_GENERAL"))
        return nullptr;
    return std::make_shared<general_options_wnd_mfc>(app, set, notify);
}

} // namespace vemi
