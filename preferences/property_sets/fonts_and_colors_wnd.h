#pragma once

#include "preferences/property_sets/property_set_wnd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vemi {

template <typename Char>
class property_base;

// The editor of group "VIEWER_FONTS_COLORS" of "PS_FONTS_COLORS": fonts of
// the DICOM information, the annotations and the database (kept apart for
// Windows and Mac clients), colours of lines, masks and scout lines, the
// masks' strength, the default line width and region statistics.  Every
// change is written at once, then announced with event 102 when notify is
// set.  The logic names controls by item; the dialog side implements the
// control operations.  GUI thread.
class fonts_and_colors_wnd : public property_set_wnd
{
public:
    enum item
    {
        ok_button = 3,
        cancel_button = 4,
        fonts_group = 5,
        colors_group = 6,
        others_group = 7,
        client_list = 8,
        dicom_font = 9,
        dicom_size = 10,
        dicom_color = 11,
        annotation_font = 12,
        annotation_size = 13,
        dicom_label = 14,
        annotation_label = 15,
        lines_label = 16,
        masks_label = 17,
        scout_label = 18,
        line_color = 19,
        mask_color = 20,
        scout_color = 21,
        mask_slider = 22,
        line_width = 23,
        check_area = 24,
        check_center = 25,
        check_minmax = 26,
        check_total = 27,
        check_average = 28,
        check_std = 29,
        line_width_label = 30,
        roi_label = 31,
        database_label = 32,
        database_font = 33,
        database_size = 34,
    };

    struct rgb
    {
        std::uint8_t red = 0, green = 0, blue = 0;
        bool operator==(const rgb&) const = default;
    };

    using property_set_wnd::property_set_wnd;
    ~fonts_and_colors_wnd() override;

    virtual void set_control_value(int item, int value) = 0;
    virtual void set_control_text(int item, const std::wstring& text) = 0;
    virtual int get_control_value(int item) = 0;
    virtual void set_control_color(int item, rgb colour) = 0;
    virtual void set_control_level(int item, float level) = 0;
    virtual rgb get_control_color(int item) = 0;
    virtual float get_control_level(int item) = 0;
    virtual void add_control_choice(int item, const std::wstring& text) = 0;
    virtual void clear_control_choices(int item) = 0;

    void on_init() override;
    void set_property_set(set_pointer set, int notify) override;
    void load_values() override;

    // 0 Windows clients, 1 Mac clients: a view setting, never stored.
    void set_client(int kind);
    // After the user made a choice in a list (the list shows it).
    void store_choice(int item);
    // After a colour button took a new colour.
    void store_color(int item);
    // After the masks slider moved.
    void store_mask_level();
    // After a statistic check box was clicked (it shows its new state).
    void store_statistic(int item);

    // The slider position of a level: nearest whole step of level x 255,
    // more than half a step rounding up, kept within 0 to 255.
    static int level_position(double level);
    // The "ROI" bit of a statistic check box, 0 for other items.
    static std::int32_t statistic_bit(int item);

    static const std::vector<std::int32_t>& font_sizes();

    int client_kind = 0;
    int loaded = 0;
    std::vector<std::wstring> font_names;
    std::vector<std::int32_t> sizes;
    std::vector<std::uint8_t> line_widths;

private:
    std::shared_ptr<property_base<wchar_t>> find_key(const std::wstring& key) const;
    std::wstring client_key(const wchar_t* stem) const;
    void show_color(const std::wstring& key, int item);
    void show_mask_level(const std::wstring& key);
    void show_font_name(const std::wstring& key, int item);
    void show_font_size(const std::wstring& key, int item);
    void notify_change();
    std::wstring text(const char* key) const;
};

} // namespace vemi
