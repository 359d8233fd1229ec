/*
 * Drives the slice-synchronisation widget, which has two controls. The push button toggles the
 * active container's membership in its sync group. The box names the group's mode and offset and
 * opens a popup of modes, reference, offsets and the same-study limit. The MFC dialog places both
 * controls and forwards their clicks to on_button_clicked and on_box_clicked. Every handler reads
 * read_sync_state for the active container afresh, and the popup items' static callbacks find this
 * window again through their user object.
 */
#include "viewer/view2d/oview_type_2D_widget_sync.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_synchro_item.h"
#include "gui/bitmap_makers.h"
#include "gui/gui_button.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_theme.h"
#include "platform/menu.h"
#include "viewer/view2d/dial_view_type_2D_widget.h"
#include "viewer/view2d/view_type_2D_sync_menu.h"

#include <cstdio>
#include <cwchar>
#include <sstream>

namespace vemi {

namespace {

using sync_mfc = oview_type_2D_widget_sync_wnd_mfc;

class odial_view_type_2D_widget_sync final : public dial_view_type_2D_widget
{
public:
    odial_view_type_2D_widget_sync() : dial_view_type_2D_widget(sync_mfc::template_id) {}

    gui_button& button() { return m_button; }
    gui_combo_box& box() { return m_box; }

    void layout() override
    {
        // With a = 7s, the button sits at (7s, 5s), 30s by 24s, and the box at (42s, 7s), 110s by
        // 20s. At s = 1.5 that is (10.5, 7.5), 45 by 36, and (63, 10.5), 165 by 30.
        const double s = scale();
        const double a = 7 * s;
        place(m_button, a, 5 * s, 30 * s, 24 * s);
        place(m_box, 35 * s + a, a, 110 * s, 20 * s);
    }

protected:
    void do_data_exchange() override
    {
        if (const platform::window_handle h = item(sync_mfc::button_id))
            m_button.subclass(h);
        if (const platform::window_handle h = item(sync_mfc::box_id))
            m_box.subclass(h);
    }
    void on_click(int id) override
    {
        // Clicks reach the logic window only when it is the sync window; the button and the box
        // each go to their own handler.
        auto* w = dynamic_cast<oview_type_2D_widget_sync_wnd*>(get_logic_window());
        if (!w)
            return;
        if (id == sync_mfc::button_id)
            w->on_button_clicked();
        else if (id == sync_mfc::box_id)
            w->on_box_clicked();
    }

private:
    gui_button m_button;
    gui_combo_box m_box;
};

odial_view_type_2D_widget_sync* sync_dialog(const wnd& w)
{
    return dynamic_cast<odial_view_type_2D_widget_sync*>(w.get_dialog());
}

// The widget's popup ids and the menu's ids whose rules they follow.
std::wstring menu_id_of(const std::wstring& id)
{
    // Maps popup ids onto the menu ids whose rules sync_item_state knows. For example, "LIMIT"
    // becomes "SYNCHRO|SYNCPARAM|LIMIT", "SYNCOFFSET|5" becomes "SYNCHRO|SYNCOFFSET|5", and
    // separators map to empty.
    if (id == L"POSABS" || id == L"POSOFF" || id == L"IDABS" || id == L"IDOFF" || id == L"LIMIT")
        return L"SYNCHRO|SYNCPARAM|" + id;
    if (id == L"SYNCREF" || id.rfind(L"SYNCOFFSET|", 0) == 0)
        return L"SYNCHRO|" + id;
    return {};
}

oview_type_2D_widget_sync_wnd* sync_window_of(const std::shared_ptr<void>& context)
{
    // Casts the item's user object back through base_wnd; a null context or another window type
    // gives null.
    return context ? dynamic_cast<oview_type_2D_widget_sync_wnd*>(static_cast<base_wnd*>(context.get())) : nullptr;
}

} // namespace

// Caption of the custom-offset item. Mode 4 writes the offset whole via sync_offset_as_int, and
// mode 2 writes millimetres to three decimals. An offset that sync_is_fixed_offset accepts gives
// the bare custom text, and any other mode gives empty, which drops the item.
std::wstring sync_widget_custom_caption(const std::wstring& custom, const std::wstring& reference, int mode,
                                        double offset)
{
    wchar_t number[400] = {};
    if (mode == 4) {
        const long long k = sync_offset_as_int(offset);
        if (sync_is_fixed_offset(double(k)))
            return custom;
        // Sign and magnitude are written separately: with custom "Custom" and reference "Ref", k =
        // -3 (if not a fixed offset) gives "Custom (Ref - 3)".
        std::swprintf(number, std::size(number), k > 0 ? L" + %lld)" : L" - %lld)", k > 0 ? k : -k);
        return custom + L" (" + reference + number;
    }
    if (mode == 2) {
        if (sync_is_fixed_offset(offset))
            return custom;
        std::swprintf(number, std::size(number), offset > 0 ? L" + %0.3lf mm)" : L" - %0.3lf mm)",
                      offset > 0 ? offset : -offset);
        return custom + L" (" + reference + number;
    }
    return {};
}

oview_type_2D_widget_sync::oview_type_2D_widget_sync(std::shared_ptr<application> app, std::wstring title)
    : toolbar_widget(std::move(app), L"SYNC", std::move(title))
{
}

oview_type_2D_widget_sync::~oview_type_2D_widget_sync() = default;

std::shared_ptr<toolbar_widget_wnd> oview_type_2D_widget_sync::create_window()
{
    return std::make_shared<oview_type_2D_widget_sync_wnd_mfc>(shared_from_this());
}

// ---- oview_type_2D_widget_sync_wnd ----

oview_type_2D_widget_sync_wnd::~oview_type_2D_widget_sync_wnd() = default;

std::wstring oview_type_2D_widget_sync_wnd::state_text() const
{
    const sync_state s = read_sync_state(get_active_container());
    // No group, or no membership, leaves the box empty.
    if (!s.group || !s.member)
        return {};
    const auto text = [this](const char* key) { return m_localisation ? (*m_localisation)[key] : std::wstring(); };
    // Modes 1 and 3 show fixed absolute captions; other modes go on to the unresolved, reference
    // or offset text.
    if (s.mode == 1)
        return text("DIAL_VIEWTYPE_2D_WIDGET_SYNC_COMBO_ABSPOS");
    if (s.mode == 3)
        return text("DIAL_VIEWTYPE_2D_WIDGET_SYNC_COMBO_ABSID");
    if (!s.resolved)
        return text("DIAL_VIEWTYPE_2D_WIDGET_SYNC_COMBO_UNRESOLVED");
    if (s.reference)
        return text("DIAL_VIEWTYPE_2D_WIDGET_SYNC_COMBO_REF");
    const double size = s.offset < 0 ? -s.offset : s.offset;
    std::wostringstream out;
    // Mode 2 with offset -2.5 gives the offset caption, then " - 2.500 mm". Other modes stream the
    // magnitude under the classic locale, so any decimal mark is a dot.
    out << text("DIAL_VIEWTYPE_2D_WIDGET_SYNC_COMBO_REF_OFFSET") << (s.offset < 0 ? L" - " : L" + ");
    if (s.mode == 2) {
        wchar_t number[400] = {};
        std::swprintf(number, std::size(number), L"%0.3lf mm", size);
        out << number;
    } else {
        out.imbue(std::locale::classic());
        out << size;
    }
    return out.str();
}

void oview_type_2D_widget_sync_wnd::update_state()
{
    const sync_state s = read_sync_state(get_active_container());
    // The button looks pushed while the container is a member and is enabled whenever there is a
    // group; the box is enabled only for a member.
    check_part(1, s.member ? 1 : 0);
    enable_part(1, s.group ? 1 : 0);
    enable_part(2, s.member ? 1 : 0);
    set_part_text(2, state_text());
}

void oview_type_2D_widget_sync_wnd::on_button_clicked()
{
    const auto container = get_active_container();
    const sync_state s = read_sync_state(container);
    // Without a group nothing toggles, but the host callback still runs.
    if (s.group)
        toggle_sync_membership(s.group, container, false);
    call_host_callback();
}

void oview_type_2D_widget_sync_wnd::on_box_clicked()
{
    if (const auto model = build_sync_widget_menu())
        show_menu(model);
    call_host_callback();
}

std::shared_ptr<menu> oview_type_2D_widget_sync_wnd::build_sync_widget_menu()
{
    const auto& app = get_application();
    auto root = app ? app->create_menu(L"", L"ROOT") : nullptr;
    if (!root)
        return nullptr;
    // Stored on each item so the update and execute callbacks can find this window.
    const auto self = shared_from_this();
    const auto text = [this](const char* key) { return m_localisation ? (*m_localisation)[key] : std::wstring(); };
    const auto add = [&](const std::wstring& id, const std::wstring& caption, int kind) {
        if (auto item = app->create_menu_item(id, caption, 0, kind, nullptr)) {
            item->set_user_object(self);
            item->set_update_callback(&update_sync_widget_menu_item);
            item->set_execute_callback(&execute_sync_widget_menu_item);
            root->append_item(item);
        }
    };
    add(L"POSABS", text("DIAL_VIEWTYPE_2D_WIDGET_SYNC_SLICE_POS_ABS"), 0);
    add(L"POSOFF", text("DIAL_VIEWTYPE_2D_WIDGET_SYNC_SLICE_POS_OFF"), 0);
    add(L"SEPARATOR1", L"", 1);
    add(L"IDABS", text("DIAL_VIEWTYPE_2D_WIDGET_SYNC_SLICE_ID_ABS"), 0);
    add(L"IDOFF", text("DIAL_VIEWTYPE_2D_WIDGET_SYNC_SLICE_ID_OFF"), 0);
    add(L"SEPARATOR3", L"", 1);
    const sync_state s = read_sync_state(get_active_container());
    // Reference and offset rows appear only for a member in mode 2 or 4; when the state's
    // reference flag is set, only the reference row is added.
    if (s.member) {
        const std::wstring reference = text("DIAL_VIEWTYPE_2D_WIDGET_SYNC_REF");
        if (s.mode == 2 || s.mode == 4) {
            add(L"SYNCREF", reference, 0);
            if (!s.reference) {
                // Each fixed offset becomes an id such as "SYNCOFFSET|5", whose number the execute
                // callback parses back. The caption adds " mm" only in mode 2.
                for (const int fixed : sync_fixed_offsets)
                    add(L"SYNCOFFSET|" + std::to_wstring(fixed),
                        reference + L" + " + std::to_wstring(fixed) + (s.mode == 2 ? L" mm" : L""), 0);
                const auto custom = sync_widget_custom_caption(text("DIAL_VIEWTYPE_2D_WIDGET_SYNC_CUSTOM"), reference,
                                                               s.mode, s.offset);
                if (!custom.empty())
                    add(L"SYNCOFFSET|CUSTOM", custom, 0);
            }
        }
        add(L"SEPARATOR3", L"", 1);
    }
    add(L"LIMIT", text("DIAL_VIEWTYPE_2D_WIDGET_SYNC_LIMIT_SAME_STUDY"), 0);
    // Ids are assigned after the last row, because the set of rows depends on the state read
    // above.
    root->assign_command_ids();
    return root;
}

void oview_type_2D_widget_sync_wnd::update_sync_widget_menu_item(const std::shared_ptr<menu_item>& item,
                                                                const std::shared_ptr<void>& context)
{
    auto* w = sync_window_of(context);
    if (!item || !w)
        return;
    bool enabled = false, checked = false;
    // Enabled and checked come from the menu's own rules for the mapped id. Separators and unknown
    // ids keep their enabled state and are unchecked.
    const auto id = menu_id_of(item->get_id());
    if (!id.empty() && sync_item_state(id, read_sync_state(w->get_active_container()), enabled, checked)) {
        item->set_enabled(enabled ? 1 : 0);
        item->set_check(checked ? 1 : 0);
    } else {
        item->set_check(0);
    }
}

void oview_type_2D_widget_sync_wnd::execute_sync_widget_menu_item(const std::shared_ptr<menu_item>& item,
                                                                 const std::shared_ptr<void>& context)
{
    auto* w = sync_window_of(context);
    if (!item || !w)
        return;
    const auto container = w->get_active_container();
    const sync_state s = read_sync_state(container);
    const auto id = item->get_id();
    // Every action needs a group; without one the handler only refreshes the window.
    if (s.group) {
        static const wchar_t* const modes[] = {L"POSABS", L"POSOFF", L"IDABS", L"IDOFF"};
        // modes[mode - 1] pairs ids with mode numbers: POSABS 1, POSOFF 2, IDABS 3, IDOFF 4. The
        // group is updated right after the change.
        for (int mode = 1; mode <= 4; ++mode)
            if (id == modes[mode - 1]) {
                s.group->set_mode(mode);
                s.group->update(container, nullptr);
            }
        if (id == L"LIMIT") {
            // LIMIT flips the group's option between 0 and 1.
            s.group->set_option(s.group->get_option() ? 0 : 1);
            s.group->update(container, nullptr);
        } else if (id == L"SYNCREF") {
            sync_make_reference(s.group, container);
        } else if (id == L"SYNCOFFSET|CUSTOM") {
            if (const auto& app = w->get_application())
                run_custom_sync_offset(*app, container);
        } else if (id.rfind(L"SYNCOFFSET|", 0) == 0) {
            // Skips the 11 characters of "SYNCOFFSET|" and parses the rest, so "SYNCOFFSET|10"
            // sets an offset of 10. The custom id is caught first by the branch above.
            sync_set_offset(s.group, container, std::wcstod(id.c_str() + 11, nullptr), true);
        }
    }
    // Runs after every item, so the button and box reflect the change at once.
    w->update_state();
}

// ---- oview_type_2D_widget_sync_wnd_mfc ----

oview_type_2D_widget_sync_wnd_mfc::~oview_type_2D_widget_sync_wnd_mfc() = default;

int oview_type_2D_widget_sync_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<odial_view_type_2D_widget_sync>(),
                     flag, show != 0, nullptr, template_id);
}

void oview_type_2D_widget_sync_wnd_mfc::on_init()
{
    auto* d = sync_dialog(*this);
    if (!d)
        return;
    const auto& app = get_application();
    if (gui_theme* theme = app ? app->get_current_theme() : nullptr; theme && theme->general_100)
        d->set_theme(theme->general_100);
    // Only the button gets a tooltip.
    d->set_tooltip(button_id, m_localisation ? (*m_localisation)["DIAL_VIEWTYPE_2D_WIDGET_SYNC_TOOLTIP"]
                                             : std::wstring());
    d->box().ensure_edit();
    d->layout();
    // Without the widget the icons are not loaded, though theme and layout have already been
    // applied.
    if (!get_widget())
        return;
    // The index is clamped at 0, so a negative widget_icon_index picks the first icon of each set.
    // The sets starting at 8054, 8063 and 8072 share the same k and fill icons 0, 2 and 1 in that
    // order.
    const int k = std::max(0, widget_icon_index(get_scale()));
    d->button().icons[0] = load_bitmap_from_resource(8054 + k, "PNG");
    d->button().icons[2] = load_bitmap_from_resource(8063 + k, "PNG");
    d->button().icons[1] = load_bitmap_from_resource(8072 + k, "PNG");
}

double oview_type_2D_widget_sync_wnd_mfc::get_preferred_width()
{
    auto* d = sync_dialog(*this);
    if (!d)
        return 0.0;
    d->layout();
    const double s = get_scale();
    const platform::rect box = d->box().window_rect();
    const platform::point origin = d->client_to_screen({0, 0});
    // The box's right edge relative to the client origin, plus a 5s margin; layout runs first so
    // the box is in its current place.
    return (box.right - origin.x) + 5 * s;
}

void oview_type_2D_widget_sync_wnd_mfc::enable_part(int part, std::int32_t enabled)
{
    auto* d = sync_dialog(*this);
    if (!d)
        return;
    // A control is enabled or disabled only when its state differs. Part 1 is the button, part 2
    // the box, and other parts do nothing.
    if (part == 1 && d->button().is_window() && d->button().is_enabled() != (enabled != 0))
        d->button().enable(enabled != 0);
    else if (part == 2 && d->box().is_window() && d->box().is_enabled() != (enabled != 0))
        d->box().enable(enabled != 0);
}

void oview_type_2D_widget_sync_wnd_mfc::check_part(int part, std::int32_t checked)
{
    auto* d = sync_dialog(*this);
    if (!d || part != 1)
        return;
    // m_checked caches the pushed look; when it changes, the button is repainted.
    if (m_checked != (checked != 0)) {
        m_checked = checked != 0;
        d->button().set_pushed(m_checked ? 1 : 0);
        d->button().invalidate(false);
    }
}

void oview_type_2D_widget_sync_wnd_mfc::set_part_text(int part, const std::wstring& text)
{
    auto* d = sync_dialog(*this);
    if (!d || part != 2)
        return;
    // Only part 2 takes text, and an unchanged text is not written again.
    if (get_part_text() != text)
        d->box().set_text(text);
}

std::wstring oview_type_2D_widget_sync_wnd_mfc::get_part_text() const
{
    auto* d = sync_dialog(*this);
    std::wstring text;
    if (d)
        d->box().get_text(text);
    return text;
}

// Reports the state cached by check_part, not one read from the button.
bool oview_type_2D_widget_sync_wnd_mfc::is_part_checked() const
{
    return m_checked;
}

void oview_type_2D_widget_sync_wnd_mfc::show_menu(const std::shared_ptr<menu>& model)
{
    auto* d = sync_dialog(*this);
    if (!d || !model)
        return;
    const platform::rect r = d->box().window_rect();
    // The popup's right edge is aligned on the box's bottom-right corner; the tracking result is
    // not used here.
    track_widget_menu(*model, d, platform::tpm::right_align, r.right, r.bottom);
}

} // namespace vemi
