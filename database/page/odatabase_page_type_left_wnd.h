#pragma once

#include "gui/wnd.h"

#include <memory>

namespace vemi {

// The left column of the database page: a window without logic of its own.
class odatabase_page_type_left_wnd : public wnd
{
public:
    using wnd::wnd;
    ~odatabase_page_type_left_wnd() override;
};

// Its host: makes the dialog (template 2157) and gives it the theme.
class odatabase_page_type_left_wnd_mfc : public odatabase_page_type_left_wnd
{
public:
    using odatabase_page_type_left_wnd::odatabase_page_type_left_wnd;
    ~odatabase_page_type_left_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    int create_window(const std::shared_ptr<base_wnd>& parent, bool show);
};

} // namespace vemi
