#pragma once

// The tag picker's logic window: a tag chosen from the built-in dictionary
// over the picker model (dicom_tag_picker).  Lives for one call of
// pick_dicom_tag: created, run once with show_modal, read and released.
// The dialog side (odicom_tag_picker_wnd_mfc) fills the lists.  GUI thread
// only.

#include "dicom/tags/dicom_tag_picker.h"
#include "gui/wnd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class odicom_tag_picker_wnd : public wnd
{
public:
    explicit odicom_tag_picker_wnd(std::shared_ptr<application> app);
    ~odicom_tag_picker_wnd() override;

    // Runs the picker modally over `parent` (may be empty): 1 after OK on a
    // tag, otherwise the stored modal result (0).  -1 here (no dialog side).
    virtual int show_modal(const std::shared_ptr<wnd>& parent);
    // Caption, built-in tag texts, group row 0 listed.
    void on_init() override;

    // Lists the tags of the group of `row` and brings the tag list up to
    // date (its first row selected).
    void select_group(int row);
    // OK with the tag list's selected row (-1 when none): a row of the list
    // is recorded and ends the dialog with 1; any other row does nothing.
    void choose_tag(int row);

    // 2 and 3: the captions of OK and Cancel; 4 and 5: the titles of the tag
    // list's two columns; any other item nothing.  The picker never calls it.
    virtual void set_item_text(int item, const std::wstring& text) = 0;
    virtual void empty_hook(int a, int b) = 0;
    // Brings the tag list's row count up to date and selects its first row.
    virtual void refresh_tag_list() = 0;

    std::wstring get_group_number_text(int row) const { return m_picker.get_group_number_text(row); }
    std::wstring get_group_title_text(int row) const { return m_picker.get_group_title_text(row); }
    std::wstring get_tag_text(int row) const { return m_picker.get_tag_text(row); }
    std::wstring get_name_text(int row) const { return m_picker.get_name_text(row); }
    int get_tag_row_count() const { return m_picker.get_tag_row_count(); }

    std::int32_t has_choice() const { return m_picker.has_choice(); }
    std::uint32_t chosen_tag() const { return m_picker.chosen_tag(); }
    const std::wstring& chosen_name() const { return m_picker.chosen_name(); }
    const dicom_tag_picker& picker() const { return m_picker; }

protected:
    // The application's text of `key`; empty without one.
    std::wstring localised(std::string_view key) const;

private:
    dicom_tag_picker m_picker;
};

// A new picker (its dialog side).
std::shared_ptr<odicom_tag_picker_wnd> create_dicom_tag_picker_wnd(std::shared_ptr<application> app);

// What the application's pick_dicom_tag does (the application object
// forwards to it): a new picker run over `parent` (may be empty).  When a tag
// was chosen, writes it (group in the high 16 bits) and its name and answers
// 1; otherwise answers 0 and leaves both outputs alone.
int pick_dicom_tag(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent,
                   std::uint32_t& tag, std::wstring& name);

} // namespace vemi
