#pragma once

#include "preferences/property_sets/property_set_wnd.h"

#include <optional>
#include <string>

namespace vemi {

template <typename Char>
class property_base;

// An edit box's text as an int: not empty, decimal digits with a minus sign
// allowed first only (a lone minus reads as 0); nothing for any other text
// and for values outside 32 bits.
std::optional<std::int32_t> parse_edit_integer(const std::wstring& text);

// The editor of group "VIEWER" of "PS_GENERAL": default filter, study and
// series order, mouse wheel, export modes, closing of modified series (its
// radios stay hidden) and the automatic hiding of annotations.  Every
// change is written at once; the editor never broadcasts.  The logic names
// controls by ids; the dialog side implements the control operations.
class general_options_wnd : public property_set_wnd
{
public:
    enum control
    {
        language = 2,
        filter_label = 11,
        filter = 12,
        study_order_label = 13,
        study_order = 14,
        series_order_label = 15,
        series_order = 16,
        wheel = 17,
        export_templates = 18,
        custom_export = 19,
        ok_button = 20,
        cancel_button = 21,
        define_templates_button = 22,
        never_save = 23,
        always_save = 24,
        ask_save = 25, // also the group of the three radios
        language_group = 27,
        viewer_group = 28,
        auto_hide = 29,
        pixel_size = 30,
        pixels_label = 31,
    };

    using property_set_wnd::property_set_wnd;
    ~general_options_wnd() override;

    virtual void set_control_value(int id, int value) = 0;
    virtual void set_control_text(int id, const std::wstring& text) = 0;
    virtual std::wstring get_control_text(int id) = 0;
    virtual int get_control_value(int id) = 0;
    virtual void add_control_choice(int id, const std::wstring& text) = 0;
    virtual void enable_control(int id, int enable) = 0;
    virtual void show_control(int id, int show) = 0;
    virtual void focus_control(int id) = 0;

    void on_init() override;
    // Stores the set and the flag, then loads the values.
    void set_property_set(set_pointer set, int notify) override;
    // Loads group "VIEWER".
    void load_values() override;

    // The user picked choice `choice` of list `id`.
    void on_choice(int id, int choice);
    // A check box or radio button was clicked (its new state is shown).
    void on_check(int id);
    // Edit 30 lost the focus, or Enter was pressed in it.
    void commit_pixel_size();
    // "Define Templates": the 2D view type's export-template editor.
    void define_templates();

    int initialised = 0;

private:
    std::wstring text(const char* key) const;
    std::shared_ptr<property_base<wchar_t>> find(const wchar_t* key) const;
    void write_uchar(const wchar_t* key, int value);
};

} // namespace vemi
