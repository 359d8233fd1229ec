/*
 * Runs the history bar of a viewer page: a black dialog with three header lines and a patient menu
 * button, above a child strip window whose dialog forwards paint, size and mouse messages to a
 * history_strip drawing the history_tree. on_init builds the strip and its window, lays out the
 * header, subscribes to the ids in events and gives the strip a drawing context on its window.
 * Each event goes through on_bar_event to on_event, which updates the tree and redraws. The tree
 * writes header lines back through its on_header_line callback.
 */
#include "viewer/page/oviewer_default_history_bar_wnd.h"

#include "core/application.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/graphic_manager.h"
#include "graphics/render_target.h"
#include "graphics/wnd_client_window.h"
#include "gui/bitmap_makers.h"
#include "gui/dragged_entities.h"
#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_menu.h"
#include "platform/brush.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/drag_drop.h"
#include "platform/font.h"
#include "platform/menu.h"
#include "platform/message.h"
#include "platform/window.h"
#include "viewer/page/history_element.h"
#include "viewer/page/history_strip.h"
#include "viewer/page/history_tree.h"

#include <array>
#include <cmath>
#include <list>

namespace vemi {

namespace {

// The ids subscribed in on_init and removed in on_destroy or the destructor; each needs a case in
// on_event to have any effect.
constexpr int events[] = {2700, 2701, 2702, 2703, 80, 2821, 2822, 3002};

// The listener callback: data is the bar registered as this in on_init; the application argument
// is not used and 0 is always returned.
int on_bar_event(std::shared_ptr<application>& /*app*/, int event_id, void* data, std::intptr_t a, std::intptr_t b)
{
    if (auto* bar = static_cast<oviewer_default_history_bar_wnd*>(data))
        bar->on_event(event_id, a, b);
    return 0;
}

// The strip's dialog: its paint, size and mouse messages go to the strip.
class dial_default_history_bar_timeline final : public gui_dialog
{
public:
    explicit dial_default_history_bar_timeline(oviewer_default_history_bar_wnd& bar)
        : gui_dialog(oviewer_default_history_bar_wnd::strip_template_id), m_bar(bar)
    {
    }

    platform::lresult on_message(platform::message& msg) override
    {
        namespace wm = platform::wm;
        history_strip* strip = m_bar.strip();
        const double x = platform::get_x_lparam(msg.l);
        const double y = platform::get_y_lparam(msg.l);
        switch (msg.number) {
        case wm::erase_background:
            // Returning 1 skips the background erase; the strip draws its area after the base
            // paint.
            return 1;
        case wm::paint: {
            const platform::lresult r = gui_dialog::on_message(msg);
            if (strip)
                strip->redraw();
            return r;
        }
        case wm::left_button_down:
            if (strip) {
                const auto element = strip->on_button_down(x, y);
                // When the strip reports dragging_thumb after the press, the mouse is captured so
                // later moves and the release reach this dialog; otherwise a hit element starts a
                // drag.
                if (strip->dragging_thumb)
                    set_capture();
                else if (element)
                    m_bar.start_drag(element);
            }
            return 0;
        case wm::left_button_up:
            if (strip)
                strip->on_button_up();
            platform::release_capture();
            return 0;
        case wm::mouse_move:
            if (strip)
                strip->on_mouse_move(y);
            return 0;
        case wm::mouse_wheel:
            if (strip)
                strip->on_wheel(platform::get_wheel_delta_wparam(msg.w));
            return 0;
        // Losing capture ends the press like a button-up, so the strip is not left pressed.
        case wm::capture_changed:
            if (strip)
                strip->on_button_up();
            return 0;
        case wm::left_button_double_click:
            if (strip)
                strip->on_double_click(x, y);
            return 0;
        default:
            return gui_dialog::on_message(msg);
        }
    }

private:
    oviewer_default_history_bar_wnd& m_bar;
};

// The strip's logic window.
class history_strip_wnd final : public wnd
{
public:
    // Holds the bar by reference; the bar destroys this window in its on_destroy.
    history_strip_wnd(std::shared_ptr<application> app, oviewer_default_history_bar_wnd& bar)
        : wnd(std::move(app)), m_bar(bar)
    {
    }
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override
    {
        return create_in(std::dynamic_pointer_cast<base_wnd>(parent),
                         std::make_unique<dial_default_history_bar_timeline>(m_bar), flag, show != 0, nullptr,
                         oviewer_default_history_bar_wnd::strip_template_id);
    }
    void on_size(int, double cx, double cy) override
    {
        if (history_strip* strip = m_bar.strip()) {
            strip->set_size(cx, cy);
            strip->redraw();
        }
    }

private:
    oviewer_default_history_bar_wnd& m_bar;
};

// The bar's dialog: black, white header texts, the patient menu button.
class dial_default_history_bar final : public gui_dialog
{
public:
    explicit dial_default_history_bar(oviewer_default_history_bar_wnd& bar)
        : gui_dialog(oviewer_default_history_bar_wnd::template_id), m_bar(bar)
    {
    }

    platform::lresult on_message(platform::message& msg) override
    {
        namespace wm = platform::wm;
        if (msg.number == wm::command) {
            const int id = platform::command_id(msg);
            // OK and Cancel commands are swallowed, so the base dialog never handles them.
            if (id == platform::id_ok || id == platform::id_cancel)
                return 0;
            if (id == oviewer_default_history_bar_wnd::patient_button_id) {
                // A chosen patient is selected in the tree; a dismissed menu changes nothing.
                if (const auto chosen = m_bar.choose_patient())
                    m_bar.tree().select_patient(chosen);
                return 0;
            }
        }
        if (msg.number == wm::ctl_color_static) {
            // White header texts on the black brush.
            if (auto* d = reinterpret_cast<platform::dc*>(msg.w)) {
                d->set_text_color(platform::rgb(255, 255, 255));
                d->set_bk_mode(platform::background_mode::transparent);
            }
            // The black brush's address is returned as the result, so static controls are drawn on
            // black.
            return platform::lresult(&m_black);
        }
        const platform::lresult r = gui_dialog::on_message(msg);
        // After the base erase, 1-pixel grey lines are drawn down the header's right edge and
        // along its bottom: with a header 100 high the bottom line is row 99 and the edge line is
        // column client.right-1, rows 0 to 100.
        if (msg.number == wm::erase_background && msg.paint_dc) {
            const platform::rect client = client_rect();
            const int h = m_bar.get_header_height();
            msg.paint_dc->fill_solid_rect({client.right - 1, 0, client.right, h}, platform::rgb(130, 130, 130));
            msg.paint_dc->fill_solid_rect({0, h - 1, client.right, h}, platform::rgb(130, 130, 130));
        }
        return r;
    }

    gui_button button;

protected:
    void do_data_exchange() override
    {
        // The button is subclassed only when the dialog has the item.
        if (const platform::window_handle h = item(oviewer_default_history_bar_wnd::patient_button_id))
            button.subclass(h);
    }

private:
    oviewer_default_history_bar_wnd& m_bar;
    platform::brush m_black = platform::brush::solid(platform::rgb(0, 0, 0));
};

} // namespace

oviewer_default_history_bar_wnd::oviewer_default_history_bar_wnd(const std::shared_ptr<viewer_history_bar_type>& owner)
    : viewer_history_bar_wnd(owner)
{
    // The tree is owned by the bar, so the this captured by its header callback cannot outlive the
    // bar.
    m_tree = std::make_unique<history_tree>(m_application);
    m_tree->on_header_line = [this](int line, const std::wstring& text) { set_header_line(line, text); };
}

oviewer_default_history_bar_wnd::~oviewer_default_history_bar_wnd()
{
    // Removes the subscriptions only if on_destroy has not already done so.
    if (m_listening && m_application)
        for (int id : events)
            m_application->remove_listener(id, this);
}

int oviewer_default_history_bar_wnd::button_bitmap_for(double scale)
{
    // Scale 1.5 gives step lround(0.5/0.25) = 2 and 1413; 1.3 rounds to step 1 but misses 1.25 by
    // 0.05, so 1248; 1.0 gives step 0, also 1248.
    const int step = int(std::lround((scale - 1.0) / 0.25));
    if (step >= 1 && step <= 8 && std::fabs(1.0 + 0.25 * step - scale) < 1e-9)
        return 1411 + step;
    return 1248;
}

int oviewer_default_history_bar_wnd::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<dial_default_history_bar>(*this),
                     flag, show != 0, nullptr, template_id);
}

void oviewer_default_history_bar_wnd::on_init()
{
    const double s = get_scale();
    // The header height scales from 100, e.g. 150 at scale 1.5; layout_header puts the strip right
    // below it.
    m_header_height = int(100 * s);
    if (auto* dialog = dynamic_cast<dial_default_history_bar*>(get_dialog())) {
        dialog->set_background_color(platform::rgb(0, 0, 0), false);
        if (std::optional<platform::font> bold = dialog->window_font()) {
            bold->weight = 700;
            bold->height = -int(std::lround(int(16 * s) * 96.0 / 72.0));
            if (const platform::window_handle line = dialog->item(header_line_ids[0]))
                platform::send_message(line, platform::wm::set_font, platform::wparam(&*bold), 0);
        }
        if (dialog->button.is_window())
            dialog->button.icons[0] = load_bitmap_from_resource(button_bitmap_for(s), "BITMAP");
    }
    // The strip must exist before its window, whose dialog and on_size use it; the strip window is
    // kept only when created.
    m_strip = std::make_unique<history_strip>(m_application, *m_tree, s);
    auto strip_wnd = std::make_shared<history_strip_wnd>(m_application, *this);
    if (strip_wnd->create_modeless(std::static_pointer_cast<base_wnd>(shared_from_this()), 0, 1))
        m_strip_wnd = strip_wnd;
    layout_header();
    if (m_application) {
        for (int id : events)
            m_application->add_listener(id, this, &on_bar_event);
        // The flag tells on_destroy and the destructor that listeners need removing.
        m_listening = true;
        const auto manager = m_application->get_graphic_manager();
        const auto driver = manager ? manager->find_driver(L"GDIPLUS") : nullptr;
        // Without the named driver or a strip window the strip gets no drawing context.
        if (driver && m_strip_wnd) {
            auto client = std::make_shared<graphics::wnd_client_window>(m_strip_wnd);
            m_strip_client = client;
            graphics::render_target target;
            target.window = client;
            target.handle = client.get();
            m_strip->set_driver(driver, driver->create_context(target));
        }
    }
    if (m_strip_wnd) {
        wnd_rect r;
        m_strip_wnd->get_client_rect(r);
        // The strip starts at the size layout_header gave its window.
        m_strip->set_size(r.width, r.height);
    }
}

void oviewer_default_history_bar_wnd::on_destroy()
{
    if (m_listening && m_application)
        for (int id : events)
            m_application->remove_listener(id, this);
    // Cleared so the destructor does not remove the listeners a second time.
    m_listening = false;
    // Thumbnails are dropped before the strip window goes away.
    if (m_strip)
        m_strip->drop_thumbnails();
    if (m_strip_wnd)
        m_strip_wnd->destroy_window();
}

void oviewer_default_history_bar_wnd::on_size(int, double, double)
{
    layout_header();
}

void oviewer_default_history_bar_wnd::layout_header()
{
    if (!m_strip_wnd || !get_dialog())
        return;
    wnd_rect client;
    get_client_rect(client);
    const double s = get_scale();
    const double W = client.width;
    const double H = client.height;
    const int line_height = int(25 * s);
    const int rows[3][4] = {
        {int(5 * s), int(25 * s), int(W - 10 * s), int(25 * s)},
        {int(5 * s), int(27 * s + line_height), int(W - 10 * s), int(20 * s)},
        {int(5 * s), int(15 * s + 27 * s + line_height), int(W - 10 * s), int(20 * s)},
    };
    for (int i = 0; i < 3; ++i)
        if (platform::window* line = platform::window_from_handle(get_dialog()->item(header_line_ids[i])))
            line->set_position(rows[i][0], rows[i][1], rows[i][2], rows[i][3], platform::swp_no_zorder);
    if (platform::window* button = platform::window_from_handle(get_dialog()->item(patient_button_id)))
        button->set_position(int(W - 5 * s - 16 * s), int(5 * s), int(16 * s), int(16 * s), platform::swp_no_zorder);
    // The strip fills the rest: a 400-high bar with header 100 gives a strip 300 high at y 100.
    m_strip_wnd->set_position(0, m_header_height, W, H - m_header_height);
}

void oviewer_default_history_bar_wnd::set_header_line(int line, const std::wstring& text)
{
    // A bar without dialog is ignored too; get_header_line returns empty in the same cases.
    if (line < 0 || line > 2 || !get_dialog())
        return;
    if (platform::window* w = platform::window_from_handle(get_dialog()->item(header_line_ids[line]))) {
        w->set_text(text);
        w->invalidate(true);
    }
}

std::wstring oviewer_default_history_bar_wnd::get_header_line(int line) const
{
    if (line < 0 || line > 2 || !get_dialog())
        return {};
    const platform::window* w = platform::window_from_handle(get_dialog()->item(header_line_ids[line]));
    return w ? w->get_text() : std::wstring();
}

std::shared_ptr<opened_patient> oviewer_default_history_bar_wnd::choose_patient()
{
    if (!m_application || !get_dialog())
        return nullptr;
    std::list<std::shared_ptr<opened_patient>> opened;
    m_application->get_opened_patients(opened);
    // The tree builds the menu from the application's opened patients; an empty menu shows nothing
    // and returns empty.
    const std::vector<history_tree::menu_entry> entries = m_tree->build_patient_menu(opened);
    if (entries.empty())
        return nullptr;
    auto popup = std::make_unique<platform::menu>();
    for (const auto& e : entries) {
        if (e.separator)
            popup->append_separator();
        else
            popup->append_string(e.command, e.text,
                                 (e.disabled ? platform::mf::grayed : 0u) | (e.checked ? platform::mf::checked : 0u));
    }
    auto outer = std::make_unique<platform::menu>();
    // The entries go in as the outer menu's only popup; the owner-drawn menu's submenu 0 is what
    // is tracked.
    outer->append_popup(std::move(popup), L"TEST");
    gui_menu themed;
    themed.attach_owner_drawn(std::move(outer), get_dialog());
    platform::menu* shown = themed.get_menu() ? themed.get_menu()->sub_menu(0) : nullptr;
    if (!shown)
        return nullptr;
    const platform::point at = platform::get_cursor_pos();
    // return_cmd makes track return the chosen command id.
    const int chosen = shown->track(platform::tpm::return_cmd, at.x, at.y, get_dialog()->handle());
    // The id maps back to the first enabled non-separator entry with that command; no match
    // returns empty.
    for (const auto& e : entries)
        if (!e.separator && !e.disabled && e.command == chosen)
            return e.patient;
    return nullptr;
}

int oviewer_default_history_bar_wnd::start_drag(const std::shared_ptr<history_element>& element)
{
    if (!element)
        return 0;
    // Held until the drag ends: the receiver finds the entity by its token.
    const std::shared_ptr<object> entity = element->entity.lock();
    platform::drag_drop::data block;
    block.format = opened_entity_drag_format;
    // The block carries the encoded entity and the element's kind in the opened-entity format.
    block.bytes = encode_dragged_entity(entity, std::uint32_t(element->kind));
    platform::drag_drop::do_drag(block, platform::drag_drop::effect::copy | platform::drag_drop::effect::move);
    return 1;
}

void oviewer_default_history_bar_wnd::redraw()
{
    if (m_strip)
        m_strip->redraw();
}

void oviewer_default_history_bar_wnd::on_event(int event_id, std::intptr_t a, std::intptr_t b)
{
    switch (event_id) {
    case 2700:
        // Event 2700 passes a list of opened patients in a; thumbnails are dropped before the tree
        // adds them, and the strip redraws even when a is null.
        if (const auto* opened = reinterpret_cast<const std::list<std::shared_ptr<opened_patient>>*>(a)) {
            if (m_strip)
                m_strip->drop_thumbnails();
            m_tree->add_patients(*opened);
        }
        redraw();
        break;
    case 2701:
        // 2701 to 2703 pass in a the patient, study or series the tree removes.
        m_tree->remove_patient(reinterpret_cast<const opened_patient*>(a));
        redraw();
        break;
    case 2702:
        m_tree->remove_study(reinterpret_cast<const opened_study*>(a));
        redraw();
        break;
    case 2703:
        m_tree->remove_series(reinterpret_cast<const opened_series*>(a));
        redraw();
        break;
    case 80:
        // Event 80 makes a thumbnail for the series element in a only when it has none, and
        // redraws only when one was made.
        if (const auto element = m_tree->find_series_element(reinterpret_cast<const opened_series*>(a)))
            if (!element->thumbnail && m_strip && m_strip->make_thumbnail(*element))
                redraw();
        break;
    case 2821:
    case 2822:
    case 3002: {
        // 3002 with a or b zero is ignored.
        if (event_id == 3002 && (a == 0 || b == 0))
            break;
        std::vector<std::shared_ptr<opened_series>> active, others;
        // Without collect_shown_series both lists stay empty and update_marks gets false; the
        // strip redraws only when the marks changed.
        if (collect_shown_series)
            collect_shown_series(active, others);
        if (m_tree->update_marks(active, others, !active.empty()))
            redraw();
        break;
    }
    default:
        break;
    }
}

} // namespace vemi
