/*
 * Realises the page's abstract operations on the dialog of template 2080. The table code_controls
 * translates page codes to control ids and back. The dialog class turns button clicks into
 * on_box_clicked or on_chooser_clicked. Check boxes hold their state in the controls themselves.
 * The two choosers keep their index in m_sorting_index and m_focus_index, show the chosen column's
 * caption as their text, and open an owner-drawn popup menu to pick an entry. create_page builds
 * the dialog; on_init then fills the page and applies the current theme.
 */
#include "database/view/ostudies_series_icons_view_type_preference_wnd_mfc.h"

#include "core/application.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "gui/gui_dialog.h"
#include "gui/gui_menu.h"
#include "gui/gui_theme.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/menu.h"
#include "platform/message.h"

namespace vemi {

using namespace platform;

namespace {

// One pairing of a page code with its dialog control id.
struct code_control
{
    int code;
    int control;
};

// Every code and every control id appears exactly once, so control_of_code and code_of_control are
// exact inverses over these 42 pairs; both scan linearly.
constexpr code_control code_controls[] = {
    {0, 2242},  {1, 2243},  {2, 2210},  {3, 2212},  {4, 2211},  {5, 2213},  {6, 2215},  {7, 2214},  {8, 2227},
    {9, 2216},  {10, 2217}, {11, 2218}, {12, 2219}, {13, 2220}, {14, 2221}, {15, 2457}, {16, 2237}, {17, 2456},
    {18, 2223}, {19, 2224}, {20, 2225}, {21, 2226}, {22, 2228}, {23, 2246}, {50, 2244}, {51, 2245}, {52, 2229},
    {53, 2230}, {54, 2231}, {55, 2232}, {56, 2233}, {57, 2234}, {58, 2235}, {59, 2236}, {60, 2238}, {61, 2247},
    {70, 2240}, {71, 2241}, {72, 2222}, {73, 2239}, {100, 2051}, {101, 2050}};

} // namespace

// The page's dialog: forwards the clicks of its boxes and choosers.
class dial_studies_series_icons_preferences final : public gui_dialog
{
public:
    // Holds a reference, so the page must outlive the dialog; the page's destructor destroys the
    // window first.
    explicit dial_studies_series_icons_preferences(ostudies_series_icons_view_type_preference_wnd_mfc& page)
        : gui_dialog(ostudies_series_icons_view_type_preference_wnd_mfc::template_id), m_page(page)
    {
    }

    lresult on_message(message& msg) override
    {
        // Only button-click commands are routed to the page, the choosers first and then the box
        // ranges. The labels 70..73 and unmapped controls (code -1) fall through.
        if (msg.number == wm::command && command_code(msg) == bn::clicked) {
            const int code = ostudies_series_icons_view_type_preference_wnd_mfc::code_of_control(command_id(msg));
            if (code == ostudies_series_icons_view_type_preference_wnd::sorting_code ||
                code == ostudies_series_icons_view_type_preference_wnd::focus_code) {
                m_page.on_chooser_clicked(code);
                // Returning 0 marks the click as handled, so the base dialog does not also process
                // it.
                return 0;
            }
            if ((code >= 0 && code < 24) || (code >= 50 && code < 62)) {
                m_page.on_box_clicked(code);
                return 0;
            }
        }
        // A message that gui_menu::dispatch takes returns 1 and never reaches gui_dialog.
        if (gui_menu::dispatch(msg))
            return 1;
        return gui_dialog::on_message(msg);
    }

protected:
    bool on_init_dialog() override
    {
        // The base init runs first so that the items exist before their font changes.
        const bool result = gui_dialog::on_init_dialog();
        font bold = dialog_font();
        bold.weight = 700;
        m_bold = bold;
        // Controls 2240 and 2241 are codes 70 and 71, the two group boxes; the last argument 1
        // asks them to redraw with the new font.
        for (int id : {2240, 2241})
            if (window_handle h = item(id))
                platform::send_message(h, wm::set_font, wparam(&m_bold), 1);
        return result;
    }

private:
    ostudies_series_icons_view_type_preference_wnd_mfc& m_page;
    // A member rather than a local, because the group boxes keep using the font for as long as the
    // dialog lives.
    font m_bold;
};

ostudies_series_icons_view_type_preference_wnd_mfc::~ostudies_series_icons_view_type_preference_wnd_mfc()
{
    // The dialog calls this page back: its window goes while the page is whole.
    destroy_window();
}

// A linear lookup in code_controls; an unlisted code gives 0.
int ostudies_series_icons_view_type_preference_wnd_mfc::control_of_code(int code)
{
    for (const auto& c : code_controls)
        if (c.code == code)
            return c.control;
    return 0;
}

// An unlisted control gives -1, which on_message ignores.
int ostudies_series_icons_view_type_preference_wnd_mfc::code_of_control(int control)
{
    for (const auto& c : code_controls)
        if (c.control == control)
            return c.code;
    return -1;
}

// The dialog is handed a reference to this page, and its ownership moves into create_in.
int ostudies_series_icons_view_type_preference_wnd_mfc::create_page(const std::shared_ptr<base_wnd>& parent, bool show)
{
    auto dialog = std::make_unique<dial_studies_series_icons_preferences>(*this);
    return create_in(parent, std::move(dialog), 0, show, resource_module(nullptr), template_id);
}

// The flag is ignored and any nonzero show counts as true; a parent that is not a base_wnd becomes
// null.
int ostudies_series_icons_view_type_preference_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent,
                                                                        int, int show)
{
    return create_page(std::dynamic_pointer_cast<base_wnd>(parent), show != 0);
}

void ostudies_series_icons_view_type_preference_wnd_mfc::on_init()
{
    // The base fills the captions and loads the values before the theme is set.
    ostudies_series_icons_view_type_preference_wnd::on_init();
    const auto& app = get_application();
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    // The theme is applied only when the dialog is a gui_dialog and the application has a current
    // theme.
    if (auto* d = dynamic_cast<gui_dialog*>(get_dialog()); d && theme)
        d->set_theme(theme->general_100);
}

void ostudies_series_icons_view_type_preference_wnd_mfc::set_value(int code, int value)
{
    mfc_dialog* d = get_dialog();
    if (!d)
        return;
    // For a chooser, an index outside its list (such as the -1 load gives for an unknown key) is
    // ignored, so both the caption and the kept index stay unchanged. The caption is changed only
    // when the owner finds the entry's column, but the index is kept in either case.
    if (code == sorting_code || code == focus_code) {
        const auto& entries = chooser_entries(code);
        if (value < 0 || value >= static_cast<int>(entries.size()))
            return;
        const auto type = std::dynamic_pointer_cast<ostudies_series_icons_view_type>(get_owner());
        const auto found = type ? type->find_column(entries[std::size_t(value)]) : std::pair{-1, -1};
        if (window_handle h = d->item(control_of_code(code)); h && found.first >= 0)
            if (auto* w = window_from_handle(h))
                w->set_text(type->get_study_columns()[std::size_t(found.first)].caption);
        (code == sorting_code ? m_sorting_index : m_focus_index) = value;
        return;
    }
    if (window_handle h = d->item(control_of_code(code))) {
        // 1 checks the box and any other value unchecks it; the invalidate then repaints the
        // control.
        platform::send_message(h, bm::set_check, value == 1 ? bst_checked : bst_unchecked, 0);
        if (auto* w = window_from_handle(h))
            w->invalidate(true);
    }
}

int ostudies_series_icons_view_type_preference_wnd_mfc::get_value(int code)
{
    // Chooser values come from the kept indexes, which start at -1 until set_value accepts one.
    if (code == sorting_code)
        return m_sorting_index;
    if (code == focus_code)
        return m_focus_index;
    mfc_dialog* d = get_dialog();
    const int control = control_of_code(code);
    // Unmapped codes and the labels 70..73 are not check boxes and give -1.
    if (!d || !control || code >= 70)
        return -1;
    window_handle h = d->item(control);
    // A box reads 1 only when its check state is checked; a missing control gives -1.
    return h ? (platform::send_message(h, bm::get_check) == bst_checked ? 1 : 0) : -1;
}

void ostudies_series_icons_view_type_preference_wnd_mfc::set_text(int code, const std::wstring& text)
{
    mfc_dialog* d = get_dialog();
    // Chooser texts are ignored here because set_value writes the chooser's caption.
    if (!d || code == sorting_code || code == focus_code)
        return;
    if (window_handle h = d->item(control_of_code(code)))
        if (auto* w = window_from_handle(h))
            w->set_text(text);
}

// Builds a popup with command ids first_menu_command + i and tracks it against the chooser's right
// edge, centred vertically. With return_cmd the track call returns the picked id. For example,
// picking the second of three entries returns 46001, which becomes index 1. Any id below 46000 or
// past the list gives -1.
int ostudies_series_icons_view_type_preference_wnd_mfc::choose_entry(int code, const std::vector<std::wstring>& captions)
{
    mfc_dialog* d = get_dialog();
    // Without the dialog or the chooser control, no popup is shown and -1 is returned.
    window_handle chooser = d ? d->item(control_of_code(code)) : window_handle{};
    auto* w = chooser ? window_from_handle(chooser) : nullptr;
    if (!w)
        return -1;
    auto m = std::make_unique<platform::menu>();
    for (std::size_t i = 0; i < captions.size(); ++i)
        m->append_string(first_menu_command + static_cast<int>(i), captions[i]);
    gui_menu themed;
    themed.attach_owner_drawn(std::move(m), d);
    const rect r = w->window_rect();
    const int chosen = themed.get_menu()->track(tpm::left_align | tpm::vcenter_align | tpm::return_cmd, r.right,
                                                (r.top + r.bottom) / 2, d->handle());
    const int index = chosen - first_menu_command;
    return chosen >= first_menu_command && index < static_cast<int>(captions.size()) ? index : -1;
}

std::shared_ptr<ostudies_series_icons_view_type_preference_wnd> create_studies_series_icons_view_type_preference_wnd(
    const std::shared_ptr<database_view_type>& owner,
    const std::shared_ptr<database_view_type_preference_wnd::preference_set>& set, int notify)
{
    // Creates the dialog-based page and returns it through the toolkit-independent base type.
    return std::make_shared<ostudies_series_icons_view_type_preference_wnd_mfc>(owner, set, notify);
}

} // namespace vemi
