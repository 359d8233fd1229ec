#pragma once

#include "database/view/dial_studies_series_icons_pane.h"
#include "database/view/icon_list_view.h"
#include "database/view/database_view_type_wnd.h"

#include <memory>

namespace vemi {

namespace platform {
class bitmap;
class image_list;
} // namespace platform

// One icon of the list: the record shown and the state of its thumbnail and
// caption.
struct icon_item
{
    std::shared_ptr<db::item_base<wchar_t>> entity;
    int thumbnail_set = 0;
    int image_index = -1;
    int caption_set = 0;
    std::wstring caption;
};

// The icon list of the icons pane under a 15-pixel band: series icons
// (content kind 2) or image icons (3), placeholders 0 to 3 and the
// thumbnails appended after them.
class dial_studies_series_icons_info_icons final : public dial_studies_series_icons_pane
{
public:
    using record = db::item_base<wchar_t>;
    using record_list = database_view_type_wnd::record_list;

    static constexpr int list_id = 2051;
    static constexpr int band_height = 15;
    static constexpr int rescan_command = 1235;

    explicit dial_studies_series_icons_info_icons(ostudies_series_icons_view_type_wnd_mfc& host);
    ~dial_studies_series_icons_info_icons() override;

    bool create_icons(platform::window_handle parent, double scale);
    void apply_theme() override;

    // Appends one icon per child of `parent` (kind 2 series, 3 images).
    void fill(const std::shared_ptr<record>& parent, int kind);
    // The image list back to its four placeholders; every icon deleted.
    void clear();
    // Deletes the first icon showing `entity` when the content is of `kind`.
    void remove_icon(const record* entity, int kind);
    // Selects exactly the icons of those entities (no notification).
    void select_entities(const record_list& entities);
    void get_selected_entities(record_list& out) const;
    int get_selected_count() const;
    int get_count() const;
    bool is_visible(int index) const;
    icon_item* get_item(int index) const;
    void set_thumbnail(int index, const platform::bitmap* thumbnail, bool redraw);
    void reset_captions();
    int get_content_kind() const { return m_content_kind; }
    int get_image_count() const;

    icon_list_view& list() { return m_list; }
    platform::lresult on_message(platform::message& msg) override;

    platform::colorref list_background = platform::rgb(255, 255, 255);
    platform::colorref list_text_colour = platform::rgb(0, 0, 0);
    int drag_allowed = 1;

private:
    void load_placeholders();
    std::wstring text_of(int index);
    int image_of(int index);
    void start_drag(int index);
    void end_drag();

    icon_list_view m_list;
    std::unique_ptr<platform::image_list> m_images;
    std::unique_ptr<platform::image_list> m_drag_images;
    int m_filling = 0;
    int m_content_kind = -1;
    int m_suppress = 0;
};

} // namespace vemi
