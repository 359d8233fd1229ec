#pragma once

#include "database/view/ostudies_series_icons_view_type_preference_wnd.h"

#include <array>

namespace vemi {

class dial_studies_series_icons_preferences;

// The preference page on its dialog (template 2080): 36 check boxes, two
// choosers opening a popup of their entries, two group boxes in bold.
class ostudies_series_icons_view_type_preference_wnd_mfc : public ostudies_series_icons_view_type_preference_wnd
{
public:
    static constexpr int template_id = 2080;

    using ostudies_series_icons_view_type_preference_wnd::ostudies_series_icons_view_type_preference_wnd;
    ~ostudies_series_icons_view_type_preference_wnd_mfc() override;

    // Makes the dialog inside `parent` at its scale and font size.
    int create_page(const std::shared_ptr<base_wnd>& parent, bool show);
    // The same through the window layer's page form, as the database
    // options make each view type's page.
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;

    void set_value(int code, int value) override;
    int get_value(int code) override;
    void set_text(int code, const std::wstring& text) override;
    int choose_entry(int code, const std::vector<std::wstring>& captions) override;

    // The dialog control of a page code; 0 for none.
    static int control_of_code(int code);
    // The page code of a dialog control; -1 for none.
    static int code_of_control(int control);

private:
    int m_sorting_index = -1;
    int m_focus_index = -1;
};

} // namespace vemi
