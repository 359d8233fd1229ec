#pragma once

// What the custom export dialog ("Export Options") and the templated export
// dialog ("Export Templates") share: the format, DICOM, folder and naming
// controls of the settings record, the size edits, the naming tokens and the
// font sizes, and the control access their hosts implement.  Each dialog
// names its own control indexes for the template controls.  GUI thread only.

#include "gui/wnd.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class view_type_2D_export_info;
class view_type_2D_export_template;

// The indexes of the template controls of one dialog (-1: the dialog has no
// such control) and the largest source it offers.
struct view_type_2D_export_template_controls
{
    int source_choice;
    int size_choice;
    int width_edit;
    int size_x_label;
    int height_edit;
    int filter_choice;
    int dicom_annotations_check;
    int rulers_check;
    int annotations_check;
    int dicom_overlays_check;
    int font_size_choice;
    int largest_source;
};

// One naming token of the naming template and the key of its label.
struct view_type_2D_export_naming_token
{
    const wchar_t* id;
    const char* label_key;
};

inline constexpr std::array<view_type_2D_export_naming_token, 11> view_type_2D_export_naming_tokens{{
    {L"PID", "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_PID"},
    {L"MOD", "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_MOD"},
    {L"STDATE", "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_STDATE"},
    {L"STTIME", "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_STTIME"},
    {L"STID", "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_STID"},
    {L"ACCNUM", "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_ACCNUM"},
    {L"SRNUM", "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_SRNUM"},
    {L"INSTNUM", "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_INSTNUM"},
    {L"STUID", "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_STUID"},
    {L"SRUID", "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_SRUID"},
    {L"SOP", "DIAL_VIEWTYPE_2D_EXPORT_TEMPLATE_SOP"},
}};

// The font sizes a template may take, in points.
inline constexpr std::array<std::uint8_t, 16> view_type_2D_export_font_sizes{8,  9,  10, 11, 12, 14, 16, 18,
                                                                             20, 22, 24, 26, 28, 36, 48, 72};

// The positions (in the token table) of the tokens that `naming_template`
// (ids joined by "_") does not hold yet, in table order.
std::vector<int> list_unused_naming_tokens(const std::wstring& naming_template);
// `naming_template` with the token appended ("_" between tokens).
std::wstring append_naming_token(const std::wstring& naming_template, int token);
// `naming_template` cut before its last "_"; empty without one.
std::wstring remove_last_naming_token(const std::wstring& naming_template);
// A width or height typed by the user: a whole number (digits after an
// optional "-") from 16 to 4096; -1 for anything else.
int parse_export_size(const std::wstring& text);

class view_type_2D_export_dialog_wnd : public wnd
{
public:
    // The control indexes both dialogs share.
    static constexpr int format_label = 4;
    static constexpr int format_choice = 5;
    static constexpr int all_frames_check = 6;
    static constexpr int dicomdir_check = 7;
    static constexpr int compression_label = 8;
    static constexpr int original_radio = 9;
    static constexpr int jpeg_radio = 10;
    static constexpr int uncompress_radio = 11;
    static constexpr int compression_radios = 12; // the three radios as one value
    static constexpr int root_folder_check = 16;
    static constexpr int series_folders_check = 17;
    static constexpr int template_naming_check = 18;
    static constexpr int naming_edit = 19;
    static constexpr int add_token_button = 20;
    static constexpr int remove_token_button = 21;
    static constexpr int overwrite_check = 22;

    ~view_type_2D_export_dialog_wnd() override;

    // Control access over the indexes; an index without a control is ignored
    // (value -1, nothing set).  A choice's value is the position of its text
    // in its list (-1 when absent); setting it shows the entry (empty out of
    // range).  Index 12 is the position of the radio that is on.
    virtual void get_control_text(int index, std::wstring& out) = 0;
    // On an edit it also selects all and scrolls to the caret.
    virtual void set_control_text(int index, const std::wstring& text) = 0;
    virtual int get_control_value(int index) = 0;
    virtual void set_control_value(int index, int value) = 0;
    virtual void enable_control(int index, bool enable) = 0;
    virtual void show_control(int index, bool show) = 0;
    virtual void add_control_choice(int index, const std::wstring& text) = 0;
    // The choice pop-up of choice `index`: a chosen entry becomes the
    // control's text; its position, -1 when dismissed.
    virtual int choose_from_popup(int index) = 0;
    // The same pop-up with `entries` at control `index`, which it leaves
    // alone; the position chosen or -1.
    virtual int choose_from_list(int index, const std::vector<std::wstring>& entries) = 0;

    const std::shared_ptr<view_type_2D_export_info>& get_settings() const { return m_settings; }
    const std::shared_ptr<view_type_2D_export_template>& get_current_template() const { return m_current; }

    // A click on control `index` (a button, check, radio or choice).
    virtual void on_control_clicked(int index);
    // The width or height edit lost the focus or took Enter: a whole number
    // from 16 to 4096 becomes the current template's value, anything else
    // is replaced by the stored value.
    void commit_size_edit(int index);
    bool is_size_edit(int index) const;
    // Export / OK, and Cancel.
    virtual void confirm() = 0;
    void cancel();

    // The settings record into the controls (false) or back (true).
    void exchange_export_info(bool to_settings);
    void update_format_controls();
    void update_naming_controls();
    virtual void exchange_template_fields(bool to_template) = 0;

protected:
    view_type_2D_export_dialog_wnd(std::shared_ptr<application> app, std::shared_ptr<view_type_2D_export_info> settings,
                                   const view_type_2D_export_template_controls& controls);

    std::wstring text(const char* key) const;
    // Fills the format, source, size, filter and font size choices; `sources`
    // entries of the source list.
    void fill_choices(const std::vector<const char*>& source_keys);
    // The default template becomes current; a new one is appended when the
    // record has none.
    void take_default_template();
    // The template controls from `t` and back into `t` (with the clamps).
    void show_template(const view_type_2D_export_template& t);
    void store_template(view_type_2D_export_template& t);
    void enable_template_controls(bool enable);
    void show_size_edits(bool show);

    std::shared_ptr<view_type_2D_export_info> m_settings;
    std::shared_ptr<view_type_2D_export_template> m_current;
    const view_type_2D_export_template_controls& m_controls;

private:
    void add_naming_token();
    void remove_naming_token();
    int template_field_value(int index);
};

} // namespace vemi
