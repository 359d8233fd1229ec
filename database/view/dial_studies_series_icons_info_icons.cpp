/*
 * Runs the icon list of the icons pane, where each list item carries an icon_item holding a
 * record, a cached caption and an image index. fill appends one item for each child of a parent
 * record, and captions are built on first request. Images come from an image list: four
 * placeholders that load_placeholders puts at indices 0 to 3, then thumbnails that set_thumbnail
 * appends. Selection changes, double clicks, right clicks and drags go to the host, and resizes
 * and scroll ends post a rescan so the host restarts its icon scan. m_suppress and m_filling mute
 * callbacks during programmatic selection and filling.
 */
#include "database/view/dial_studies_series_icons_info_icons.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "database/view/ostudies_series_icons_view_type_wnd_mfc.h"
#include "database/view/studies_series_icons_thumbnail.h"
#include "db/items/records.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_database.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/input.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"
#include "platform/image_list.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "platform/pen.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <algorithm>

namespace vemi {

using namespace platform;

namespace {

// Records that are neither series nor images count as 0, which image_of treats as a non-positive
// state.
std::int64_t online_of(const db::item_base<wchar_t>* r)
{
    if (const auto* s = dynamic_cast<const db::series_base*>(r))
        return s->online_state;
    if (const auto* i = dynamic_cast<const db::image_base*>(r))
        return i->online_state;
    return 0;
}

// A 100 x 100 picture as a 32-bit image for the image list (an empty
// picture stays empty).
platform::bitmap as_list_image(const platform::bitmap& source)
{
    if (source.is_null())
        return {};
    return source.format() == pixel_format::bgra32_premultiplied ? source.clone()
                                                                  : source.converted(pixel_format::bgra32_premultiplied);
}

} // namespace

dial_studies_series_icons_info_icons::dial_studies_series_icons_info_icons(ostudies_series_icons_view_type_wnd_mfc& host)
    : dial_studies_series_icons_pane(host, 0)
{
}

dial_studies_series_icons_info_icons::~dial_studies_series_icons_info_icons()
{
    end_drag();
}

// Builds the pane from an in-memory 200 x 100 child template; the list sits below a band of
// band_height. std::max keeps the list at least band_height tall.
bool dial_studies_series_icons_info_icons::create_icons(window_handle parent, double scale)
{
    dialog_template t;
    t.style = platform::ws::child | platform::ws::visible | platform::ws::clip_children;
    t.cx = 200;
    t.cy = 100;
    if (!create_indirect(t, parent, scale))
        return false;
    const rect r = client_rect();
    m_list.create_list(handle(), {0, band_height, r.width(), std::max(band_height, r.height() - band_height)},
                       list_id);
    m_list.get_text = [this](int index) { return text_of(index); };
    m_list.get_image = [this](int index) { return image_of(index); };
    m_list.selection_changed = [this](int index) {
        // Stays quiet while select_entities is selecting (m_suppress) and for indices that hold no
        // item.
        if (m_suppress == 0 && get_item(index))
            m_host.on_icon_selection_changed();
    };
    m_list.double_clicked = [this](int) { m_host.open_selection(2, false); };
    // Series icons give the menu of list kind 2, image icons of kind 3.
    m_list.right_clicked = [this](platform::point at) {
        m_host.show_context_menu(m_host.get_icon_mode() == 1 ? 3 : 2, at.x, at.y, handle());
    };
    m_list.begin_drag = [this](int index) { start_drag(index); };
    // Posted rather than called, so the rescan runs after the list has finished scrolling.
    m_list.end_scroll = [this] { platform::post(handle(), wm::command, rescan_command, 0); };
    return true;
}

// Builds a fresh image list each time. A missing resource becomes a blank 100 x 100 image, so
// indices 0 to 3 always exist for image_of.
void dial_studies_series_icons_info_icons::load_placeholders()
{
    m_images = std::make_unique<image_list>(100, 100);
    for (int id : {1239, 1409, 1257, 1258}) {
        platform::bitmap picture = as_list_image(resources::load_bitmap("BITMAP", id));
        if (picture.is_null()) {
            picture = platform::bitmap(100, 100, pixel_format::bgra32_premultiplied);
        }
        m_images->add(picture);
    }
    m_list.images = m_images.get();
}

// Does nothing before the list window exists. Theme values 0 and 1 override the colours when a
// database theme is present; otherwise the earlier colours stay.
void dial_studies_series_icons_info_icons::apply_theme()
{
    if (!m_list.is_window())
        return;
    const auto& app = m_host.get_application();
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    if (theme && theme->database) {
        list_background = colorref(theme->database->values[0]);
        list_text_colour = colorref(theme->database->values[1]);
    }
    load_placeholders();
    m_list.background = list_background;
    m_list.text_colour = list_text_colour;
    m_list.invalidate(true);
}

int dial_studies_series_icons_info_icons::get_image_count() const { return m_images ? m_images->count() : 0; }

// The kind is recorded even for an empty parent. Items are appended after any already in the list,
// and n advances only on inserts that succeed.
void dial_studies_series_icons_info_icons::fill(const std::shared_ptr<record>& parent, int kind)
{
    m_content_kind = kind;
    if (!parent)
        return;
    int n = m_list.get_item_count();
    m_list.set_redraw(false);
    m_filling = 1;
    for (const auto& child : parent->children()) {
        auto item = std::make_shared<icon_item>();
        item->entity = child;
        if (m_list.insert_item(n, item) >= 0)
            ++n;
    }
    m_list.set_redraw(true);
    m_filling = 0;
}

void dial_studies_series_icons_info_icons::clear()
{
    // Removes images from the end until only the four placeholders remain.
    if (m_images)
        while (m_images->count() > 4)
            m_images->remove(m_images->count() - 1);
    m_list.delete_all_items();
}

// Runs only when kind matches the current content. Items are matched by record address and only
// the first match is removed.
void dial_studies_series_icons_info_icons::remove_icon(const record* entity, int kind)
{
    if (kind != m_content_kind)
        return;
    for (int i = 0; i < m_list.get_item_count(); ++i)
        if (const icon_item* item = get_item(i); item && item->entity.get() == entity) {
            m_list.delete_item(i);
            return;
        }
}

// Matching compares shared pointers, so only the same record objects are selected. The list
// scrolls to the last one selected, and m_suppress keeps the host from being told of its own
// selection.
void dial_studies_series_icons_info_icons::select_entities(const record_list& entities)
{
    m_suppress = 1;
    int last = -1;
    for (int i = 0; i < m_list.get_item_count(); ++i) {
        const icon_item* item = get_item(i);
        const bool wanted = item && std::find(entities.begin(), entities.end(), item->entity) != entities.end();
        m_list.set_selected(i, wanted);
        if (wanted)
            last = i;
    }
    if (last >= 0)
        m_list.ensure_visible(last);
    m_suppress = 0;
}

void dial_studies_series_icons_info_icons::get_selected_entities(record_list& out) const
{
    for (int i : m_list.get_selected_items())
        if (const icon_item* item = get_item(i); item && item->entity)
            out.push_back(item->entity);
}

int dial_studies_series_icons_info_icons::get_selected_count() const { return m_list.get_selected_count(); }

int dial_studies_series_icons_info_icons::get_count() const { return m_list.get_item_count(); }

icon_item* dial_studies_series_icons_info_icons::get_item(int index) const
{
    return static_cast<icon_item*>(m_list.get_item_data(index));
}

// Example: with a client height of 300, an icon whose top is 310 counts as hidden, as does one
// whose right edge is below 0.
bool dial_studies_series_icons_info_icons::is_visible(int index) const
{
    if (index < 0 || index >= m_list.get_item_count() || !m_list.is_window())
        return false;
    const rect icon = m_list.get_icon_rect(index);
    if (icon.right < 0)
        return false;
    const rect client = client_rect();
    return client.width() >= icon.left && icon.bottom > 0 && icon.top < client.height();
}

// Each thumbnail adds a new image to the list. An empty thumbnail sets -1, so image_of falls back
// to a placeholder; thumbnail_set is marked either way.
void dial_studies_series_icons_info_icons::set_thumbnail(int index, const platform::bitmap* thumbnail, bool redraw)
{
    icon_item* item = get_item(index);
    if (!item)
        return;
    if (thumbnail && !thumbnail->is_null() && m_images)
        item->image_index = m_images->add(as_list_image(*thumbnail));
    else
        item->image_index = -1;
    item->thumbnail_set = 1;
    if (redraw)
        m_list.redraw_item(index);
}

void dial_studies_series_icons_info_icons::reset_captions()
{
    for (int i = 0; i < m_list.get_item_count(); ++i)
        if (icon_item* item = get_item(i))
            item->caption_set = 0;
    m_list.invalidate(true);
}

// While filling, or when an item has no record, the text is empty. Once built, a caption is reused
// until reset_captions clears caption_set. A series caption needs the application's localisation
// table; if none applies, an empty caption is cached.
std::wstring dial_studies_series_icons_info_icons::text_of(int index)
{
    icon_item* item = get_item(index);
    if (m_filling || !item || !item->entity)
        return {};
    if (!item->caption_set) {
        const auto& app = m_host.get_application();
        if (const auto* s = dynamic_cast<const db::series_base*>(item->entity.get()); s && app)
            item->caption = series_icon_caption(app->get_localisation_table(), *s);
        else if (const auto* im = dynamic_cast<const db::image_base*>(item->entity.get()))
            item->caption = image_icon_caption(*im);
        item->caption_set = 1;
    }
    return item->caption;
}

int dial_studies_series_icons_info_icons::image_of(int index)
{
    icon_item* item = get_item(index);
    if (!item)
        return -1;
    if (item->thumbnail_set && item->image_index != -1)
        return item->image_index;
    // A positive online state picks placeholder 2 or 3; for series content (kind 2) the choices
    // are 0 and 2, otherwise 1 and 3.
    const bool deleted = online_of(item->entity.get()) > 0;
    if (m_content_kind == 2)
        return deleted ? 2 : 0;
    return deleted ? 3 : 1;
}

// A drag needs drag_allowed == 1, a selection, the item and an image list. The drag picture is a
// copy of the item's current image, or blank if there is none, held by its centre at 50,50. The
// capture routes moves and the release back here.
void dial_studies_series_icons_info_icons::start_drag(int index)
{
    if (drag_allowed != 1 || get_selected_count() == 0 || !get_item(index) || !m_images)
        return;
    m_drag_images = std::make_unique<image_list>(100, 100);
    platform::bitmap picture(100, 100, pixel_format::bgra32_premultiplied);
    const platform::bitmap current = m_images->image(image_of(index));
    if (!current.is_null())
        picture = current.clone();
    m_drag_images->add(picture);
    m_drag_images->begin_drag(0, {50, 50});
    m_drag_images->drag_enter(get_cursor_pos());
    set_capture();
}

void dial_studies_series_icons_info_icons::end_drag()
{
    if (!m_drag_images)
        return;
    m_drag_images->drag_leave();
    m_drag_images->end_drag();
    m_drag_images.reset();
}

lresult dial_studies_series_icons_info_icons::on_message(message& msg)
{
    switch (msg.number) {
    case wm::size: {
        const rect r = client_rect();
        if (m_list.is_window())
            m_list.set_position(0, band_height, r.width(), std::max(0, r.height() - band_height), swp_no_zorder);
        // Posted so the host rescans once the new size is in place.
        platform::post(handle(), wm::command, rescan_command, 0);
        break;
    }
    case wm::erase_background:
        return 1;
    case wm::paint:
        if (msg.paint_dc) {
            const rect r = client_rect();
            pen p;
            p.color = rgb(64, 64, 64);
            const pen old = msg.paint_dc->select_pen(p);
            msg.paint_dc->move_to(0, 0);
            msg.paint_dc->line_to(r.width(), 0);
            msg.paint_dc->select_pen(old);
            // A dark line on row 0, then the band below it filled in the list's background colour.
            msg.paint_dc->fill_solid_rect({0, 1, r.width(), 1 + band_height}, list_background);
        }
        return 0;
    case wm::command:
        if (command_id(msg) == rescan_command) {
            m_host.restart_icon_scan();
            return 0;
        }
        // Return (the dialog's OK) opens the selected icons' series, as a
        // double click does; Escape does nothing.
        if (command_id(msg) == 1 && m_list.get_selected_count() > 0) {
            m_host.open_selection(2, input::is_key_down(input::vk::shift));
            return 0;
        }
        if (command_id(msg) == 1 || command_id(msg) == 2)
            return 0;
        break;
    case wm::mouse_move:
        if (m_drag_images) {
            const point screen = client_to_screen(msg.position);
            m_drag_images->drag_move(screen);
            record_list entities;
            get_selected_entities(entities);
            // Each move offers the selection with flag 0; the release offers it with flag 1.
            m_host.offer_drop(entities, screen.x, screen.y, 0);
            return 0;
        }
        break;
    case wm::left_button_up:
        if (m_drag_images) {
            const point screen = client_to_screen(msg.position);
            release_capture();
            // Calling end_drag twice does no harm: release_capture may already have ended the drag
            // through capture_changed, and this call then does nothing.
            end_drag();
            record_list entities;
            get_selected_entities(entities);
            m_host.offer_drop(entities, screen.x, screen.y, 1);
            return 0;
        }
        break;
    case wm::capture_changed:
        // Capture lost in any other way ends the drag image without offering a drop.
        end_drag();
        break;
    default:
        break;
    }
    return dial_studies_series_icons_pane::on_message(msg);
}

} // namespace vemi
