#pragma once

#include "graphics/hp_viewport_wnd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class menu;
class menu_item;
class view_type_2D_hp_viewport;

// The numbers by which the editor's logic addresses its controls; the
// dialog side maps them onto the tab dialogs' controls.
namespace hp_control {
inline constexpr int primary_study = 29;        // check
inline constexpr int sync_caption = 30;         // static
inline constexpr int sync_type_caption = 31;    // static
inline constexpr int sync_type = 32;            // choice
inline constexpr int sync_limit = 33;           // check
inline constexpr int propagate = 34;            // button text
inline constexpr int first_appearance_caption = 100; // 100..108
inline constexpr int window_level = 109;        // choices 109..117
inline constexpr int color_lut = 110;
inline constexpr int opacity_table = 111;
inline constexpr int convolution_filter = 112;
inline constexpr int flip_horizontal = 113;
inline constexpr int flip_vertical = 114;
inline constexpr int rotation = 115;
inline constexpr int zoom = 116;
inline constexpr int annotation_set = 117;
inline constexpr int show_overlays = 118;       // checks 118..121
inline constexpr int show_rulers = 119;
inline constexpr int show_annotations = 120;
inline constexpr int page_mode = 121;
inline constexpr int tiling = 200;
inline constexpr int rows = 201;
inline constexpr int columns = 202;
inline constexpr int page_radio = 203;
inline constexpr int tags_radio = 204;
inline constexpr int page = 205;
inline constexpr int tag_buttons = 206;
inline constexpr int tag_grid = 207;
inline constexpr int tile_caption = 208;
inline constexpr int rows_caption = 209;
inline constexpr int columns_caption = 210;
inline constexpr int sync_radio = 211;
inline constexpr int sync_offset = 212;
inline constexpr int image_mode = 213;          // 0 synchronize, 1 page, 2 tags
inline constexpr int study_choice = 300;
inline constexpr int study_grid = 301;
inline constexpr int study_buttons = 302;
inline constexpr int series_choice = 400;
inline constexpr int series_grid = 402;
inline constexpr int series_buttons = 403;
} // namespace hp_control

// The editor of a 2D hanging-protocol viewport: the logic of its five tabs
// (General, Study, Series, Images, Appearance).  It fills the controls from
// the viewport handed over by set_viewport and writes each change of the
// user at once into that viewport and into the synchronization and
// propagation entries of its layout ("VIEWTYPE_2D", the viewport's number).
// It reaches its controls only through the control operations below, which
// the dialog side implements; a choice control's value is the position of
// its entry (-1 for none), a check's value its state.  Every handler does
// nothing while no viewport has been set.  GUI thread only.
class view_type_2D_hp_wnd : public graphics::hp_viewport_wnd
{
public:
    explicit view_type_2D_hp_wnd(std::shared_ptr<application> app);
    ~view_type_2D_hp_wnd() override;

    // Captions and the fixed choice lists (once, after the tabs exist).
    void on_init() override;
    // Takes the viewport and refills every control from it.  A viewport of
    // another class leaves the lists filled, nothing chosen and the
    // handlers inert.
    void set_viewport(graphics::hp_viewport_edit edit) override;

    // ---- the control operations of the dialog side ----
    virtual void refresh_study_criteria() = 0;
    virtual void get_selected_study_criteria(std::vector<int>& out) = 0;
    virtual void refresh_series_criteria() = 0;
    virtual void get_selected_series_criteria(std::vector<int>& out) = 0;
    virtual void refresh_image_tags() = 0;
    virtual void get_selected_image_tags(std::vector<int>& out) = 0;
    virtual void set_control_value(int id, int value) = 0;
    virtual void set_control_text(int id, const std::wstring& text) = 0;
    virtual void enable_control(int id, bool enable) = 0;
    // -1 when unset (or unknown).
    virtual int get_control_value(int id) = 0;
    virtual void get_control_text(int id, std::wstring& out) = 0;
    virtual void clear_control_choices(int id) = 0;
    virtual void add_control_choice(int id, const std::wstring& text) = 0;

    // ---- General and Appearance ----
    // The primary-study check: 1 when checked, else 0.
    void on_primary_study_changed();
    // The preset rows: the chosen entry's mode, id and from-site flag.
    void on_window_level_changed();
    void on_color_lut_changed();
    void on_opacity_table_changed();
    void on_convolution_filter_changed();
    // Only an entry that names a set changes the viewport (no clearing).
    void on_annotation_set_changed();
    // Flips (113, 114): No 0, Yes 4; rotation; zoom Fit 5, Pixel to Pixel 6.
    // Other positions change nothing.
    void on_flip_changed(int control);
    void on_rotation_changed();
    void on_zoom_changed();
    // Overlays, rulers, DICOM annotations (118..120): a state of -1 changes
    // nothing, else 1 for checked and 0 for unchecked.
    void on_display_flag_changed(int control);
    // Rotation of a position of list 115: 0 for None (angle untouched), 3
    // with the angle for 90/180/270, -1 for any other position.
    static int rotation_from_choice(int position, double& angle);

    // Preset lists: the first entry (when not empty), then the personal
    // group and the site group (site only in site-only mode), each after a
    // "SEPARATOR" when an entry precedes, as "name (label)" or the name.
    void fill_preset_choices(int control, const std::wstring& type, const std::wstring& first);
    // The list position of a preset (mode 0: 0; mode 2: by group and id);
    // -1 when no entry stands for it.
    int find_preset_choice(int mode, const std::wstring& type, int from_site, const std::wstring& id) const;
    // The inverse: 0 for the first entry (all types but "AS"), 2 with the
    // flag and the id of a preset, -1 for separators and positions past the
    // end.
    int get_preset_choice(int position, const std::wstring& type, int& from_site, std::wstring& id) const;

    // ---- Study, Series and Images ----
    std::wstring study_selection_text(int code) const;
    int study_selection_from_text(const std::wstring& text) const;
    std::wstring series_selection_text(int code) const;
    int series_selection_from_text(const std::wstring& text) const;
    void on_study_selection_changed();
    void on_series_selection_changed();
    void add_study_criteria();
    void remove_study_criteria();
    void add_series_criteria();
    void remove_series_criteria();
    void get_study_criterion_text(std::wstring& out, int row, int column) const;
    void set_study_criterion_value(int row, const std::wstring& text);
    void get_series_criterion_text(std::wstring& out, int row, int column) const;
    void set_series_criterion_value(int row, const std::wstring& text);
    std::wstring criterion_label(const std::wstring& name) const;
    // Rows of the grids: 0 without a viewport, and for a criteria grid while
    // its choice is Blank.
    int study_criteria_rows() const;
    int series_criteria_rows() const;
    int image_tag_rows() const;
    void on_tiling_mode_changed();
    void on_grid_size_changed();
    void update_grid_size_captions();
    void on_image_mode_changed();
    void show_image_mode();
    // The page list's position: 10 Last Page (-1), 0..9 the page, -1
    // nothing.
    void on_page_changed();
    void add_image_tag();
    void remove_image_tags();
    void get_image_tag_text(std::wstring& out, int row, int column) const;
    void set_image_tag_value(int row, const std::wstring& text);

    // ---- synchronization and propagation ----
    void show_sync_type();
    void on_sync_settings_changed();
    void fill_sync_offsets();
    void show_sync_offset();
    void on_sync_offset_changed();
    // The Propagate menu ("ROOT": ALL POS FOV FLIP WL CL OT CF, each with
    // |OFF |CURRENT |SYNC |ALL, a separator, |PATIENT |STUDY |SERIES);
    // command ids assigned.  Its items hold this window weakly.
    void build_propagation_menu(std::shared_ptr<menu>& out);
    void add_propagation_item(std::shared_ptr<menu_item>& out, const std::shared_ptr<menu>& sub,
                              const std::wstring& id, const std::wstring& text, int separator);
    static void update_propagation_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& editor);
    static void execute_propagation_item(const std::shared_ptr<menu_item>& item,
                                         const std::shared_ptr<void>& editor);

    // The viewport being edited (empty before set_viewport or for a viewport
    // of another class) and what came with it.
    std::shared_ptr<view_type_2D_hp_viewport> viewport;
    std::shared_ptr<db::preference_set_base<wchar_t>> personal_set;
    std::shared_ptr<db::preference_set_base<wchar_t>> site_set;
    std::wstring personal_label;
    std::wstring site_label;
    std::int32_t site_only = -1;
    std::shared_ptr<db::hp_layout_base<wchar_t>> layout;
    std::int32_t viewport_number = 0;

protected:
    // Asks the user for a custom offset (whole slices when `whole`); 1 with
    // `value` replaced when confirmed.  The custom offset dialog here.
    virtual int ask_custom_sync_offset(int whole, double& value);
    // The localised text of a key (empty when missing).
    const std::wstring& text(const char* key) const;

private:
    void on_preset_changed(int control, const wchar_t* type, std::int32_t& mode, std::wstring& name,
                           std::int32_t& from_site);
    // The groups offered: personal (unless site-only) then site.
    struct preset_group
    {
        const db::preference_set_base<wchar_t>* set;
        const std::wstring* label;
        int from_site;
    };
    int offered_groups(preset_group (&out)[2]) const;
    // The layout's synchronization type for this viewport (-1 none).
    int layout_sync_type(int* limit) const;
};

// The 2D view type's viewport editor: a new window on its dialogs, not yet
// created (create_modeless makes it a hidden child of the host).
std::shared_ptr<graphics::hp_viewport_wnd> create_view_type_2D_hp_wnd(const std::shared_ptr<application>& app);

} // namespace vemi
