#pragma once

#include "database/page/odatabase_page_type_modify_study_wnd.h"

namespace vemi {

// Corrects a series' date and time, series number (IS: an integer of up to
// 12 characters), body part (CS: up to 16 of "0"-"9", "A"-"Z", space and
// "_") and description (LO, 64, with its character set from the patient's
// list or confirmed by the user), sent as "modify series".  GUI thread only.
class odatabase_page_type_modify_series_wnd : public odatabase_page_type_modify_study_wnd
{
public:
    using odatabase_page_type_modify_study_wnd::odatabase_page_type_modify_study_wnd;
    ~odatabase_page_type_modify_series_wnd() override;

    void on_init() override;
    void modify() override;
};

// kept apart: each window names its own host and maker.
// The modify-series window on its dialog (template 2106).
using odatabase_page_type_modify_series_wnd_mfc =
    odatabase_page_type_modify_host<odatabase_page_type_modify_series_wnd, dial_database_page_type_modify_series>;

std::shared_ptr<odatabase_page_type_modify_wnd> create_modify_series_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<db::item_base<wchar_t>>& rec,
    const std::shared_ptr<node>& source, std::int32_t notify);

} // namespace vemi
