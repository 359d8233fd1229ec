#pragma once

#include "database/page/odatabase_page_type_modify_host.h"
#include "database/page/odatabase_page_type_modify_wnd.h"

namespace vemi {

// Corrects an image's instance and acquisition numbers (each empty or an
// integer, sent as typed) with "modify image".  No free text, so no
// character set.  GUI thread only.
class odatabase_page_type_modify_image_wnd : public odatabase_page_type_modify_wnd
{
public:
    enum item
    {
        sop_label = 0,
        instance_label = 1,
        acquisition_label = 2,
        sop_edit = 3,
        instance_edit = 4,
        acquisition_edit = 5,
        modify_button = 6,
        cancel_button = 7,
    };

    using odatabase_page_type_modify_wnd::odatabase_page_type_modify_wnd;
    ~odatabase_page_type_modify_image_wnd() override;

    void on_init() override;
    void modify() override;
};

// kept apart: each window names its own host and maker.
// The modify-image window on its dialog (template 1259).
using odatabase_page_type_modify_image_wnd_mfc =
    odatabase_page_type_modify_host<odatabase_page_type_modify_image_wnd, dial_database_page_type_modify_image>;

std::shared_ptr<odatabase_page_type_modify_wnd> create_modify_image_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<db::item_base<wchar_t>>& rec,
    const std::shared_ptr<node>& source, std::int32_t notify);

} // namespace vemi
