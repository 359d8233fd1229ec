#pragma once

#include "graphics/print_option_wnd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

// The print options of a 2D view inside the print window: which images of
// the source container are printed (0 current, 1 selected, 2 key, 3 all)
// and whether the page containers show annotations, DICOM information,
// rulers and DICOM overlays.  What it sets goes to the page layout's
// containers only, never back to the source.  GUI thread only.
//
// Controls by number: 1 to 4 the image radio buttons, 8 their group (value
// 0 to 3, -1 when none is checked), 5 annotations, 6 DICOM information, 7
// rulers, 9 DICOM overlays.
class view_type_2D_print_option_wnd : public print_option_wnd
{
public:
    static constexpr int radio_group = 8;
    static constexpr int check_annotations = 5;
    static constexpr int check_dicom = 6;
    static constexpr int check_rulers = 7;
    static constexpr int check_overlays = 9;

    using print_option_wnd::print_option_wnd;
    ~view_type_2D_print_option_wnd() override;

    // Control 8: checks radio value + 1 and unchecks the others; a check box
    // takes the value as its state; other controls are ignored.
    virtual void set_value(int control, std::int32_t value) = 0;
    // Control 8: 0 to 3, -1 when none is checked; a check box's state; -1
    // for other controls.
    virtual std::int32_t get_value(int control) const = 0;
    using wnd::set_text;
    virtual void set_text(int control, const std::wstring& text) = 0;

    // The page layout from the source's matrix ("STANDARD\<columns>.<rows>",
    // each clamped to 1..5; "STANDARD\2.2" without a source), the source's
    // switches and filter copied to the page containers and the check
    // boxes, then the current images.
    void initialize() override;
    // Hands the print window clones of the images of the checked choice,
    // unless that choice is the one applied last.  Without a controller, a
    // source or the source's controller the print window is emptied.
    void apply_choice();
    // The page containers take check box `control`'s state (with redraw).
    void apply_check(int control);
    // A radio button (1 to 4) was clicked: it is checked, then the choice
    // is applied.
    void on_radio_clicked(int control);

    // The choice applied last (-1 before the first).
    std::int32_t get_applied_choice() const { return m_applied_choice; }

private:
    std::int32_t m_applied_choice = -1;
};

// The window on its dialog (template 2158).
class view_type_2D_print_option_wnd_mfc : public view_type_2D_print_option_wnd
{
public:
    static constexpr int template_id = 2158;
    // The control ids by number (index 0 unused, 8 the group: none).
    static constexpr int control_ids[10] = {0, 2414, 2077, 2416, 2097, 2160, 2419, 2159, 0, 2161};

    using view_type_2D_print_option_wnd::view_type_2D_print_option_wnd;
    ~view_type_2D_print_option_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // The controls' texts and the theme.
    void on_init() override;
    void set_value(int control, std::int32_t value) override;
    std::int32_t get_value(int control) const override;
    using view_type_2D_print_option_wnd::set_text;
    void set_text(int control, const std::wstring& text) override;
};

} // namespace vemi
