/*
 * Builds the user preferences window: a fixed table of pages, each created as a list or container
 * page and registered with a toolbar button. The dialog side keeps one record per page (key, page,
 * button), in the order the pages were added. It lays the toolbar across the top of the client
 * area and the pages below it. select_page switches pages after asking the current page to leave.
 * ouser_preference_wnd_mfc::on_init must create the toolbar before the base on_init adds pages,
 * because add_page refuses every page while there is no toolbar. A session-changed listener keeps
 * the caption current.
 */
#include "preferences/window/ouser_preference_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/pages/monitor_config.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_item_base.h"
#include "gui/gui_dialog.h"
#include "gui/gui_theme.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/memory_dc.h"
#include "platform/message.h"
#include "preferences/window/preference_sessions.h"

#include <algorithm>
#include <list>

namespace vemi {

namespace {

// Background of the toolbar dialog and of every button surface, including the scratch surface used
// to measure captions.
constexpr platform::colorref toolbar_colour = platform::rgb(46, 46, 46);
// Registered in on_init and removed in on_destroy or the destructor; on_application_event ignores
// every other id.
constexpr int event_session_changed = 101;

} // namespace

// ---- the dialogs ----

class dial_user_preference_toolbar final : public gui_dialog
{
public:
    static constexpr int template_id = 2092;
    explicit dial_user_preference_toolbar(ouser_preference_wnd_mfc& owner) : gui_dialog(template_id), m_owner(owner) {}

    platform::lresult on_message(platform::message& msg) override
    {
        // Commands other than OK and Cancel are button ids forwarded to the owner. Every command
        // returns 0, so OK and Cancel never reach the base handling and cannot end the toolbar
        // dialog.
        if (msg.number == platform::wm::command) {
            const int id = platform::command_id(msg);
            if (id != platform::id_ok && id != platform::id_cancel)
                m_owner.on_toolbar_command(id);
            return 0;
        }
        return gui_dialog::on_message(msg);
    }

private:
    ouser_preference_wnd_mfc& m_owner;
};

class dial_user_preference final : public gui_dialog
{
public:
    static constexpr int template_id = 2091;
    dial_user_preference() : gui_dialog(template_id) {}

    std::unique_ptr<dial_user_preference_toolbar> toolbar;

    platform::lresult on_message(platform::message& msg) override
    {
        // The pages keep Enter and Escape to themselves; the window closes
        // (hides) only by its close box.
        if (msg.number == platform::wm::command) {
            const int id = platform::command_id(msg);
            // An lparam of 0 means the command did not come from a control, as with the Enter and
            // Escape keys; commands from real OK or Cancel buttons still pass on.
            if ((id == platform::id_ok || id == platform::id_cancel) && msg.l == 0)
                return 0;
        }
        if (msg.number == platform::wm::close) {
            show(platform::sw_hide);
            return 0;
        }
        return gui_dialog::on_message(msg);
    }
};

// ---- the page table and the logic ----

const std::vector<ouser_preference_wnd::page_row>& ouser_preference_wnd::page_table()
{
    // Toolbar order. The container flag chooses a container page over a list page, and kind is
    // passed to that factory.
    static const std::vector<page_row> rows = {
        {L"GENERAL", "PREF_USER_MAIN_PAGE_GENERAL", 9, true},
        {L"ANNOTATIONS", "PREF_USER_MAIN_PAGE_AS", 0, false},
        {L"WINDOW LEVELS", "PREF_USER_MAIN_PAGE_WL", 1, false},
        {L"COLOR LUTS", "PREF_USER_MAIN_PAGE_CL", 2, false},
        {L"OPACITY TABLES", "PREF_USER_MAIN_PAGE_OT", 3, false},
        {L"CONVOLUTION FILTERS", "PREF_USER_MAIN_PAGE_CF", 4, false},
        {L"HANGING PROTOCOLS", "PREF_USER_MAIN_PAGE_HP", 5, false},
        {L"SHORTCUTS", "PREF_USER_MAIN_PAGE_SHORTCUTS", 6, true},
        {L"FONT AND COLORS", "PREF_USER_MAIN_PAGE_FONTCOLOR", 7, true},
        {L"DATABASES", "PREF_USER_MAIN_PAGE_DATABASE", 8, true},
    };
    return rows;
}

ouser_preference_wnd::ouser_preference_wnd(std::shared_ptr<application> app, std::wstring window_name)
    : user_preference_wnd(std::move(app)), name(std::move(window_name))
{
}

ouser_preference_wnd::~ouser_preference_wnd()
{
    // Removes the listener only if the registration in on_init succeeded and on_destroy has not
    // already removed it.
    if (m_listening)
        if (const auto& app = get_application())
            app->remove_listener(event_session_changed, this);
}

void ouser_preference_wnd::on_init()
{
    const auto& app = get_application();
    if (!app)
        return;
    const localisation_table& t = app->get_localisation_table();
    // A row whose page cannot be made is skipped, so the toolbar may hold fewer buttons than the
    // table has rows.
    for (const page_row& row : page_table())
        if (const auto page = create_page(row))
            add_page(row.key, t[row.title_key], page);
    // If this page was not added, select_page hides every page and returns 0, leaving no page
    // shown.
    select_page(L"FONT AND COLORS");
    update_title();
    // The window itself is the listener's data; the lambda forwards to the static handler, which
    // casts it back. A nonzero return from add_listener counts as registered.
    m_listening = app->add_listener(event_session_changed, this,
                                    [](std::shared_ptr<application>&, int event_id, void* data, std::intptr_t a,
                                       std::intptr_t b) {
                                        return on_application_event(data, event_id, a, b);
                                    }) != 0;
}

void ouser_preference_wnd::on_destroy()
{
    if (m_listening)
        if (const auto& app = get_application())
            app->remove_listener(event_session_changed, this);
    // Cleared so that the destructor does not try to remove the listener a second time.
    m_listening = false;
    remove_all_pages();
}

int ouser_preference_wnd::on_application_event(void* data, int event_id, std::intptr_t, std::intptr_t)
{
    // data is the this pointer registered in on_init.
    if (event_id == event_session_changed && data)
        static_cast<ouser_preference_wnd*>(data)->update_title();
    return 0;
}

std::wstring ouser_preference_wnd::make_title() const
{
    const auto& app = get_application();
    if (!app)
        return {};
    const localisation_table& t = app->get_localisation_table();
    // Example: a session node "A" whose parent is "B" gives the localised title, " - A (B)".
    // Without a session node the local-computer text follows the dash instead.
    std::wstring title = t["PREF_USER_MAIN_TITLE"] + L" - ";
    if (const auto n = current_session_node(*app)) {
        title += n->get_name();
        if (const auto parent = n->get_parent())
            title += L" (" + parent->get_name() + L")";
        return title;
    }
    return title + t["PREF_USER_MAIN_TITLE_LOCAL"];
}

void ouser_preference_wnd::update_title()
{
    set_text(make_title());
}

std::shared_ptr<user_preference_page_wnd> ouser_preference_wnd::create_page(const page_row& row)
{
    const auto& app = get_application();
    return row.container ? create_user_preference_container_page(app, row.kind)
                         : create_user_preference_list_page(app, row.kind);
}

// ---- the toolbar button ----

ouser_preference_toolbar_button::ouser_preference_toolbar_button() = default;
ouser_preference_toolbar_button::~ouser_preference_toolbar_button() = default;

// Precedence runs disabled, then pushed or checked, then hovered, then normal. A disabled window
// is state 3 even when pressed.
int ouser_preference_toolbar_button::draw_state(unsigned item_state) const
{
    if ((item_state & platform::ods_disabled) || !is_enabled())
        return 3;
    if (item_state & (platform::ods_selected | platform::ods_checked))
        return 1;
    return m_hover.hover ? 2 : 0;
}

// Pushed and hovered are always amber. Only the normal state uses the current-page mark to choose
// between amber and light grey.
platform::colorref ouser_preference_toolbar_button::caption_colour(int state) const
{
    constexpr platform::colorref amber = platform::rgb(218, 161, 69);
    switch (state) {
    case 3: return platform::rgb(128, 128, 128);
    case 1:
    case 2: return amber;
    default: return m_active ? amber : platform::rgb(220, 220, 220);
    }
}

std::unique_ptr<platform::bitmap> ouser_preference_toolbar_button::render(unsigned item_state)
{
    const platform::rect r = client_rect();
    // Clamped to at least 1 by 1, so a zero-sized button still gets a surface.
    auto surface = owner_drawing::new_surface(std::max(r.width(), 1), std::max(r.height(), 1), toolbar_colour);
    if (!surface)
        return nullptr;
    const std::wstring caption = get_text();
    if (!caption.empty()) {
        platform::memory_dc d(*surface);
        const int baseline = owner_drawing::centred_baseline(d, *this, r.height());
        // Centres the caption horizontally. With width 100 and extent 60, x is 20; with extent
        // 120, x would be -10 and is clamped to 0, so the text is cut on the right.
        const int x = std::max((r.width() - d.text_extent(caption).cx) / 2, 0);
        owner_drawing::draw_baseline_text(d, caption, caption_colour(draw_state(item_state)), x, baseline);
    }
    return surface;
}

// Returns false without repainting when nothing changes. It repaints only once the button has a
// window.
bool ouser_preference_toolbar_button::set_active(bool active)
{
    if (m_active == active)
        return false;
    m_active = active;
    if (is_window())
        invalidate(false);
    return true;
}

platform::lresult ouser_preference_toolbar_button::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    // Reflected WM_DRAWITEM: the rendered bitmap is blitted only with a device context and a
    // non-empty rectangle. The message counts as handled either way.
    case wm::reflect_base + wm::draw_item: {
        auto* item = reinterpret_cast<platform::draw_item_struct*>(msg.l);
        if (item && item->item_dc && !item->item_rect.empty())
            owner_drawing::blit_item(*item, render(item->item_state).get(), 0);
        return 1;
    }
    // Background erasing is swallowed; the blitted bitmap covers the whole item.
    case wm::erase_background:
        return 1;
    case wm::mouse_move:
        // Hover tracking is updated, then default handling still runs.
        m_hover.on_move(*this);
        return control::on_message(msg);
    case wm::mouse_hover:
        m_hover.on_hover();
        // Resting on a button brings the owning window to the front, if it still exists.
        if (const auto w = owner.lock())
            w->show(true, true);
        invalidate(false);
        return 0;
    case wm::mouse_leave:
        m_hover.on_leave();
        invalidate(false);
        return 0;
    default:
        return control::on_message(msg);
    }
}

// ---- the dialog side ----

ouser_preference_wnd_mfc::~ouser_preference_wnd_mfc() = default;

// Null when there is no dialog yet or it is of another type.
dial_user_preference* ouser_preference_wnd_mfc::dialog() const
{
    return dynamic_cast<dial_user_preference*>(get_dialog());
}

// Null unless the dialog exists, the toolbar object was made and its window is live. add_page and
// layout_toolbar_buttons rely on this.
platform::window* ouser_preference_wnd_mfc::toolbar() const
{
    dial_user_preference* d = dialog();
    return d && d->toolbar && d->toolbar->is_window() ? d->toolbar.get() : nullptr;
}

// flag is ignored. Without a base_wnd parent, the database page's window becomes the owner.
int ouser_preference_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int /*flag*/, int show)
{
    std::shared_ptr<base_wnd> owner = std::dynamic_pointer_cast<base_wnd>(parent);
    if (!owner)
        owner = std::dynamic_pointer_cast<base_wnd>(find_database_page(get_application()));
    return create_in(owner, std::make_unique<dial_user_preference>(), 0, show != 0, resource_module(nullptr),
                     dial_user_preference::template_id);
}

void ouser_preference_wnd_mfc::on_init()
{
    dial_user_preference* d = dialog();
    const auto& app = get_application();
    if (d) {
        // Made before the base on_init adds pages. If creation fails the toolbar is dropped,
        // toolbar() becomes null, and every add_page then returns 0.
        d->toolbar = std::make_unique<dial_user_preference_toolbar>(*this);
        if (d->toolbar->create_with_font(dial_user_preference_toolbar::template_id, d->handle(), L"",
                                         std::uint16_t(get_font_size()))) {
            d->toolbar->set_background_color(toolbar_colour, false);
            d->toolbar->show(platform::sw_show_na);
        } else {
            d->toolbar.reset();
        }
    }
    ouser_preference_wnd::on_init();
    if (d && app) {
        // The theme is applied only when the current theme has general_100.
        if (gui_theme* theme = app->get_current_theme(); theme && theme->general_100)
            d->set_theme(theme->general_100);
        if (const int icon = app->load_application_icon())
            platform::send_message(d->handle(), platform::wm::set_icon, 1, icon);
    }
    // Laid out after the pages exist, so the buttons and pages get their first positions.
    layout_toolbar_buttons();
    layout_pages();
}

void ouser_preference_wnd_mfc::on_size(int, double, double)
{
    layout_toolbar_buttons();
    layout_pages();
}

void ouser_preference_wnd_mfc::on_destroy()
{
    // The base clears the listener and the pages first; the toolbar is destroyed after them.
    ouser_preference_wnd::on_destroy();
    if (dial_user_preference* d = dialog(); d && d->toolbar) {
        d->toolbar->destroy();
        d->toolbar.reset();
    }
}

int ouser_preference_wnd_mfc::add_page(const std::wstring& key, const std::wstring& title,
                                       const std::shared_ptr<user_preference_page_wnd>& page)
{
    platform::window* bar = toolbar();
    if (!page || !bar)
        return 0;
    auto button = std::make_unique<ouser_preference_toolbar_button>();
    // Ids count up from 1234 and are never reused after a page is removed. on_toolbar_command maps
    // them back to records.
    const int id = m_next_button_id++;
    if (!button->create_control(L"Button", title,
                                platform::ws::child | platform::ws::visible | platform::bs::owner_draw |
                                    platform::bs::flat,
                                {0, 0, 1, 1}, bar->handle(), id))
        return 0;
    const std::optional<platform::font> f = bar->window_font();
    // Falls back to the default GUI font when the toolbar has none.
    const platform::font font = f.value_or(platform::default_gui_font());
    button->send_message(platform::wm::set_font, platform::wparam(&font), 0);
    // Sized to its caption's text extent.
    int width = 1, height = 1;
    // Measures the caption on a 4 by 4 scratch surface. If that surface cannot be made, the button
    // stays 1 by 1.
    if (auto surface = owner_drawing::new_surface(4, 4, toolbar_colour)) {
        platform::memory_dc d(*surface);
        d.select_font(font);
        const platform::size extent = d.text_extent(title);
        width = std::max(extent.cx, 1);
        height = std::max(d.get_text_metrics().height, 1);
    }
    button->resize(width, height);
    // Weak link to this window, used to bring it to the front on hover.
    button->owner = std::dynamic_pointer_cast<base_wnd>(shared_from_this());
    m_records.push_back({key, page, std::move(button)});
    layout_toolbar_buttons();
    return 1;
}

void ouser_preference_wnd_mfc::remove_page(const std::wstring& key)
{
    const auto it = std::find_if(m_records.begin(), m_records.end(), [&](const page_record& r) { return r.key == key; });
    if (it == m_records.end())
        return;
    // The record is moved out before erasing; the button is then destroyed, the page window
    // closed, and the button object freed at the end of scope.
    page_record record = std::move(*it);
    m_records.erase(it);
    if (record.button)
        record.button->destroy();
    if (record.page)
        record.page->destroy_window();
    layout_toolbar_buttons();
}

// The current page is the one whose button carries the active mark; empty when none does.
std::wstring ouser_preference_wnd_mfc::get_current_page_key() const
{
    for (const page_record& r : m_records)
        if (r.button && r.button->is_active())
            return r.key;
    return {};
}

std::vector<std::wstring> ouser_preference_wnd_mfc::get_page_keys() const
{
    std::vector<std::wstring> keys;
    for (const page_record& r : m_records)
        keys.push_back(r.key);
    return keys;
}

std::shared_ptr<user_preference_page_wnd> ouser_preference_wnd_mfc::find_page(const std::wstring& key) const
{
    for (const page_record& r : m_records)
        if (r.key == key)
            return r.page;
    return nullptr;
}

int ouser_preference_wnd_mfc::select_page(const std::wstring& key)
{
    const std::wstring current = get_current_page_key();
    // Reselecting the current key skips the leave check. A page that refuses to leave keeps the
    // selection, and the call returns 0.
    if (!current.empty() && current != key)
        if (const auto page = find_page(current); page && !page->leave_page())
            return 0;
    int found = 0;
    // Hides every other page and clears its mark. Records sharing the wanted key are skipped here
    // and also after the first match below, so they keep their state.
    for (page_record& r : m_records) {
        if (r.key == key)
            continue;
        if (r.page)
            r.page->show(false, false);
        if (r.button)
            r.button->set_active(false);
    }
    for (page_record& r : m_records) {
        if (r.key != key || found)
            continue;
        found = 1;
        // Pages are positioned before the chosen one is shown. An unknown key leaves every page
        // hidden and returns 0.
        layout_pages();
        if (r.page)
            r.page->show(true, false);
        if (r.button)
            r.button->set_active(true);
    }
    return found;
}

void ouser_preference_wnd_mfc::on_toolbar_command(int id)
{
    for (const page_record& r : m_records)
        if (r.button && r.button->control_id() == id) {
            // Copied from the record before select_page runs.
            const std::wstring key = r.key;
            select_page(key);
            return;
        }
}

void ouser_preference_wnd_mfc::layout_toolbar_buttons()
{
    platform::window* bar = toolbar();
    if (!bar)
        return;
    std::vector<toolbar_button_size> sizes;
    // A record without a button contributes a 0 by 0 size, so the indexes of p.x and p.y still
    // match m_records.
    for (const page_record& r : m_records) {
        const platform::rect b = r.button ? r.button->window_rect() : platform::rect{};
        sizes.push_back({b.width(), b.height()});
    }
    wnd_rect client;
    get_client_rect(client);
    const toolbar_placement p = place_toolbar_buttons(sizes, int(client.width), get_scale());
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].button)
            m_records[i].button->move_to(p.x[i], p.y[i]);
    // Stored for layout_pages. It keeps 43 until the first layout that finds a toolbar.
    m_toolbar_height = p.height;
    // The toolbar spans the full client width at the top.
    bar->set_position(0, 0, int(client.width), m_toolbar_height, platform::swp_no_zorder);
}

void ouser_preference_wnd_mfc::layout_pages()
{
    wnd_rect client;
    if (!get_client_rect(client))
        return;
    const double top = m_toolbar_height;
    // Pages fill the area below the toolbar. Client height 600 with toolbar 43 gives top 43 and
    // height 557; height 30 gives 0.
    const double height = std::max(client.height - top, 0.0);
    for (const page_record& r : m_records)
        if (r.page)
            r.page->set_position(0, top, client.width, height);
}

std::shared_ptr<user_preference_page_wnd> ouser_preference_wnd_mfc::create_page(const page_row& row)
{
    const auto page = ouser_preference_wnd::create_page(row);
    if (!page)
        return nullptr;
    // Created hidden, with flag 0 and show 0, inside this window. A failure returns null, so
    // on_init skips the row.
    if (!page->create_modeless(std::dynamic_pointer_cast<page_window>(shared_from_this()), 0, 0))
        return nullptr;
    return page;
}

std::shared_ptr<user_preference_wnd> create_user_preference_wnd(const std::shared_ptr<application>& app,
                                                                const std::wstring& name)
{
    // Callers always get the dialog-side window.
    return std::make_shared<ouser_preference_wnd_mfc>(app, name);
}

} // namespace vemi
