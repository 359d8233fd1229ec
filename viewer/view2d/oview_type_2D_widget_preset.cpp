/*
 * Builds four preset widgets from one table of members. The widget makes an MFC window whose
 * dialog places a label and a drop-down box and forwards box clicks to on_box_clicked.
 * update_state fills the box with state_text, which is read from the active container's preset
 * state for the member's kind. A box click rebuilds the popup with the shared preset-menu helpers
 * and tracks it under the box. The static execute_menu_item later maps the picked id back to a row
 * and preset and runs it on the active container.
 */
#include "viewer/view2d/oview_type_2D_widget_preset.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_item_base.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_static.h"
#include "gui/gui_theme.h"
#include "platform/menu.h"
#include "viewer/view2d/dial_view_type_2D_widget.h"
#include "viewer/view2d/view_type_2D_menus.h"
#include "viewer/view2d/view_type_2D_preset_menu.h"

#include <iterator>

namespace vemi {

namespace {

// One row per widget. Only WL sets window_level, and only WL has no none_key, so its box stays
// empty when the images carry no preset. OT is the only row whose label offset does not grow with
// the scale.
const widget_preset_member preset_members[] = {
    {L"WL", "DIAL_VIEWTYPE_2D_WIDGET_TITLE_WL", 2118, 2364, L"RESET_WL", "DIAL_VIEWTYPE_2D_WIDGET_WL_MENU_ORIGINAL",
     "DIAL_VIEWTYPE_2D_WIDGET_WL_MENU_EDITOR", nullptr, true, true},
    {L"CL", "DIAL_VIEWTYPE_2D_WIDGET_TITLE_CL", 2124, 2374, L"RESET_CL", "DIAL_VIEWTYPE_2D_WIDGET_CL_MENU_NONE",
     "DIAL_VIEWTYPE_2D_WIDGET_CL_MENU_EDITOR", "DIAL_VIEWTYPE_2D_WIDGET_CL_COMBO_NONE", true, false},
    {L"OT", "DIAL_VIEWTYPE_2D_WIDGET_TITLE_OT", 2126, 2375, L"RESET_OT", "DIAL_VIEWTYPE_2D_WIDGET_OT_MENU_LINEAR",
     "DIAL_VIEWTYPE_2D_WIDGET_OT_MENU_EDITOR", "DIAL_VIEWTYPE_2D_WIDGET_OT_COMBO_LINEAR", false, false},
    {L"CF", "DIAL_VIEWTYPE_2D_WIDGET_TITLE_CF", 2125, 2373, L"RESET_CF", "DIAL_VIEWTYPE_2D_WIDGET_CF_MENU_NONE",
     "DIAL_VIEWTYPE_2D_WIDGET_CF_MENU_EDITOR", "DIAL_VIEWTYPE_2D_WIDGET_CF_COMBO_NONE", true, false},
};

using preset_mfc = oview_type_2D_widget_preset_wnd_mfc;

// Answers empty text when there is no application or the key is null; this is how a null none_key
// yields an empty box.
std::wstring text_of(const std::shared_ptr<application>& app, const char* key)
{
    return app && key ? app->get_localisation_table()[key] : std::wstring();
}

// The rows of a member's popup and their captions.
preset_menu_layout widget_layout_of(const std::shared_ptr<application>& app, const widget_preset_member& m)
{
    // The member's window_level flag drives four switches. WL gets the memorize and manual rows
    // and a reset row that is never checked, while the other kinds set reset_check_needs_image_box
    // instead. The preset, personal, local, memorize and manual captions use the same keys for
    // every kind.
    preset_menu_layout l;
    l.kind = m.id;
    l.reset_id = m.reset_id;
    l.site_heading_id = L"FROM_SITE";
    l.memorize = m.window_level;
    l.manually = m.window_level;
    l.reset_never_checked = m.window_level;
    l.reset_check_needs_image_box = !m.window_level;
    l.reset_text = text_of(app, m.reset_key);
    l.presets_text = text_of(app, "DIAL_VIEWTYPE_2D_WIDGET_CL_MENU_PRESET");
    l.personal_text = text_of(app, "DIAL_VIEWTYPE_2D_WIDGET_CL_MENU_PERSONAL");
    l.local_text = text_of(app, "DIAL_VIEWTYPE_2D_WIDGET_CL_MENU_LOCAL");
    l.memorize_text = text_of(app, "DIAL_VIEWTYPE_2D_WIDGET_WL_MENU_MEMO");
    l.manually_text = text_of(app, "DIAL_VIEWTYPE_2D_WIDGET_WL_MENU_MANUAL");
    l.editor_text = text_of(app, m.editor_key);
    return l;
}

class odial_view_type_2D_widget_preset final : public dial_view_type_2D_widget
{
public:
    explicit odial_view_type_2D_widget_preset(const widget_preset_member& m)
        : dial_view_type_2D_widget(m.template_id), m_member(m)
    {
    }

    gui_static& label() { return m_label; }
    gui_combo_box& box() { return m_box; }

    // m = trunc(7s), h = trunc(20s); the label keeps its size at
    // (m, (m + h) / 2 - 4s), the division an integer one; the box at
    // (label width + 2s + m, m), 110s by h.
    void layout() override
    {
        // Nothing is placed until do_data_exchange has subclassed the box.
        if (!m_box.is_window())
            return;
        const double s = scale();
        const int m = int(7 * s);
        const int h = int(20 * s);
        const platform::rect l = m_label.is_window() ? m_label.window_rect() : platform::rect{};
        // Worked case at s = 1.25: m = 8, h = 25, and (8 + 25) / 2 = 16. A scaled offset of 5 puts
        // the label at y = 11, OT's fixed 4 puts it at y = 12, and the box goes at x = label width
        // + 2.5 + 8.
        const double offset = m_member.label_offset_scaled ? 4 * s : 4;
        place(m_label, m, (m + h) / 2 - offset, l.width(), l.height());
        place(m_box, l.width() + 2 * s + m, m, int(110 * s), h);
    }

protected:
    void do_data_exchange() override
    {
        // An item missing from the template leaves its control unsubclassed, so later is_window
        // checks fail and the box is neither laid out nor written.
        if (const platform::window_handle h = item(preset_mfc::label_id))
            m_label.subclass(h);
        if (const platform::window_handle h = item(m_member.box_id))
            m_box.subclass(h);
    }
    void on_click(int id) override
    {
        // Label clicks and clicks on any other control are ignored; only the member's box opens
        // the popup.
        if (id != m_member.box_id)
            return;
        if (auto* w = dynamic_cast<oview_type_2D_widget_preset_wnd*>(get_logic_window()))
            w->on_box_clicked();
    }

private:
    const widget_preset_member& m_member;
    gui_static m_label;
    gui_combo_box m_box;
};

odial_view_type_2D_widget_preset* preset_dialog(const wnd& w)
{
    return dynamic_cast<odial_view_type_2D_widget_preset*>(w.get_dialog());
}

oview_type_2D_widget_preset_wnd* preset_window_of(const std::shared_ptr<void>& context)
{
    // The context is the window that build_menu stores as each item's user object; a null context
    // or another window type gives null.
    return context ? dynamic_cast<oview_type_2D_widget_preset_wnd*>(static_cast<base_wnd*>(context.get()))
                   : nullptr;
}

} // namespace

const widget_preset_member* find_widget_preset_member(const std::wstring& id)
{
    // Linear search of the four rows: the first id match wins, and an unknown id gives null. The
    // returned pointer lives as long as the static table.
    for (const auto& m : preset_members)
        if (id == m.id)
            return &m;
    return nullptr;
}

oview_type_2D_widget_preset::oview_type_2D_widget_preset(std::shared_ptr<application> app,
                                                         const widget_preset_member& member, std::wstring title)
    : toolbar_widget(std::move(app), member.id, std::move(title)), m_member(member)
{
}

oview_type_2D_widget_preset::~oview_type_2D_widget_preset() = default;

std::shared_ptr<toolbar_widget_wnd> oview_type_2D_widget_preset::create_window()
{
    // The window keeps a reference to the member, so the member must outlive the window; rows
    // returned by find_widget_preset_member do.
    return std::make_shared<oview_type_2D_widget_preset_wnd_mfc>(shared_from_this(), m_member);
}

// ---- oview_type_2D_widget_preset_wnd ----

oview_type_2D_widget_preset_wnd::oview_type_2D_widget_preset_wnd(const std::shared_ptr<toolbar_widget>& widget,
                                                                 const widget_preset_member& member)
    : toolbar_widget_wnd(widget), m_member(member)
{
}

oview_type_2D_widget_preset_wnd::~oview_type_2D_widget_preset_wnd()
{
    m_menu.reset();
}

std::wstring oview_type_2D_widget_preset_wnd::state_text() const
{
    const preset_menu_state s = read_preset_menu_state(get_active_container(), m_member.id);
    // An unsupported kind and images with differing presets both show an empty box.
    if (!s.supported || s.mixed)
        return {};
    if (s.current)
        return s.current->name;
    return text_of(get_application(), m_member.none_key);
}

void oview_type_2D_widget_preset_wnd::update_state()
{
    const std::wstring text = state_text();
    // The box is written only when its text changes.
    if (get_part_text(1) != text)
        set_part_text(1, text);
}

void oview_type_2D_widget_preset_wnd::on_box_clicked()
{
    if (const auto model = build_menu())
        show_menu(model);
    // Runs even when no menu was built or nothing was picked.
    call_host_callback();
}

std::shared_ptr<menu> oview_type_2D_widget_preset_wnd::build_menu()
{
    // The old popup is dropped first, so a failed build leaves m_menu empty rather than stale.
    m_menu.reset();
    const auto& app = get_application();
    if (!app)
        return nullptr;
    m_menu = app->create_menu(L"", L"ROOT");
    if (!m_menu)
        return nullptr;
    const auto container = get_active_container();
    const auto layout = widget_layout_of(app, m_member);
    const auto sets = read_preset_menu_sets(*app, layout.local_text);
    const auto state = read_preset_menu_state(container, layout.kind);
    const auto entries = build_preset_menu_entries(layout, sets);
    const auto self = shared_from_this();
    // entry walks entries in step with the callback. It advances once per call, even when no item
    // was made, so it matches only if fill_preset_menu calls back once per entry, in order.
    auto entry = entries.begin();
    fill_preset_menu(entries, [&](const std::wstring& id, const std::wstring& text, int kind) {
        auto item = app->create_menu_item(id, text, 0, kind, nullptr);
        if (item) {
            item->set_user_object(self);
            item->set_execute_callback(&execute_menu_item);
            // Separators get no enabled or checked state; every other row takes both from
            // preset_menu_entry_look for the container's current state.
            if (entry->row != preset_menu_row::separator) {
                const auto look = preset_menu_entry_look(layout, entry->row, entry->preset, state);
                item->set_enabled(look.enabled ? 1 : 0);
                item->set_check(look.checked ? 1 : 0);
            }
            m_menu->append_item(item);
        }
        ++entry;
        return item;
    });
    // The window level's first entry shows the shortcut of the container
    // action it matches.
    if (m_member.window_level && container) {
        std::shared_ptr<graphics::container_support_set> support;
        container->get_support_set(support);
        const auto reset = m_menu->find_item(m_member.reset_id);
        // The shortcut is set only when the container's support set offers the reset action and
        // the popup holds that item.
        if (support && support->find_action(m_member.reset_id) && reset)
            set_command_shortcut(*app, reset, m_member.reset_id, L"IMGACTION");
    }
    // Command ids are assigned once, after every item and the shortcut are in place.
    m_menu->assign_command_ids();
    return m_menu;
}

void oview_type_2D_widget_preset_wnd::execute_menu_item(const std::shared_ptr<menu_item>& item,
                                                        const std::shared_ptr<void>& context)
{
    auto* w = preset_window_of(context);
    const auto& app = w ? w->get_application() : nullptr;
    if (!item || !app)
        return;
    // Layout and sets are read again at execution time, so the id is classified against the
    // presets as they are now, not as they were when the popup was built.
    const auto layout = widget_layout_of(app, w->m_member);
    const auto sets = read_preset_menu_sets(*app, layout.local_text);
    preset_menu_row row = preset_menu_row::separator;
    preset_item_ptr preset;
    // Ids the classifier rejects run nothing.
    if (!classify_preset_menu_id(layout, sets, item->get_id(), row, preset))
        return;
    preset_command_rules rules;
    rules.user_memorize_second = -1;
    rules.show_position = true;
    run_preset_menu_row(*app, w->get_active_container(), layout.kind, row, preset, rules);
}

// ---- oview_type_2D_widget_preset_wnd_mfc ----

oview_type_2D_widget_preset_wnd_mfc::~oview_type_2D_widget_preset_wnd_mfc()
{
    m_menu.reset();
}

int oview_type_2D_widget_preset_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag,
                                                         int show)
{
    // The dialog is built from the member, so its box id and label offset follow the row.
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent),
                     std::make_unique<odial_view_type_2D_widget_preset>(m_member), flag, show != 0, nullptr,
                     m_member.template_id);
}

void oview_type_2D_widget_preset_wnd_mfc::on_init()
{
    auto* d = preset_dialog(*this);
    if (!d)
        return;
    // The height is fixed at 34. The width comes from get_preferred_width, which lays the dialog
    // out itself.
    resize(get_preferred_width(), 34);
    const auto& app = get_application();
    if (gui_theme* theme = app ? app->get_current_theme() : nullptr; theme && theme->general_100)
        d->set_theme(theme->general_100);
    d->box().ensure_edit();
    d->layout();
}

double oview_type_2D_widget_preset_wnd_mfc::get_preferred_width()
{
    auto* d = preset_dialog(*this);
    if (!d)
        return 0.0;
    d->layout();
    const platform::rect box = d->box().window_rect();
    const platform::point origin = d->client_to_screen({0, 0});
    // Measured from the dialog's client origin in screen coordinates. For example, a box right
    // edge at x = 420, an origin at x = 300 and scale 1.5 give 120 + 7.5 = 127.5.
    return (box.right - origin.x) + 5 * get_scale();
}

void oview_type_2D_widget_preset_wnd_mfc::set_part_text(int part, const std::wstring& text)
{
    auto* d = preset_dialog(*this);
    // Only part 1, the box, takes text, and only once its control exists.
    if (d && part == 1 && d->box().is_window())
        d->box().set_text(text);
}

std::wstring oview_type_2D_widget_preset_wnd_mfc::get_part_text(int part) const
{
    auto* d = preset_dialog(*this);
    std::wstring text;
    if (d && part == 1 && d->box().is_window())
        d->box().get_text(text);
    return text;
}

int oview_type_2D_widget_preset_wnd_mfc::show_menu(const std::shared_ptr<menu>& model)
{
    auto* d = preset_dialog(*this);
    if (!d || !model || !d->box().is_window())
        return 0;
    const platform::rect r = d->box().window_rect();
    // The popup's right edge is aligned on the box's bottom-right corner; the picked command, or
    // 0, is returned.
    return track_widget_menu(*model, d, platform::tpm::right_align, r.right, r.bottom);
}

} // namespace vemi
