#pragma once

#include "database/view/dial_studies_series_icons_pane.h"
#include "gui/gui_button_group.h"

namespace vemi {

// The mode toolbar of the icons pane: a button group in selection mode with
// the items "Series" (0) and "Images" (1); the selected item is the icon mode.
class dial_studies_series_icons_info_toolbar final : public dial_studies_series_icons_pane
{
public:
    static constexpr int template_id = 2017;
    static constexpr int group_id = 2050;

    explicit dial_studies_series_icons_info_toolbar(ostudies_series_icons_view_type_wnd_mfc& host);
    ~dial_studies_series_icons_info_toolbar() override;

    void apply_theme() override;
    void set_texts(const std::wstring& series, const std::wstring& images);
    // 0 series, 1 images, -1 without items.
    int get_mode() const;
    void set_mode(int mode);
    gui_button_group& group() { return m_group; }
    platform::lresult on_message(platform::message& msg) override;

protected:
    bool on_init_dialog() override;

private:
    void place();

    gui_button_group m_group;
};

} // namespace vemi
