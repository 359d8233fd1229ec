#pragma once

// The window that drives the 2D export worker in the tests: it keeps every
// reply's result, as the progress window lists them.

#include "gui/wnd.h"
#include "viewer/view2d/export/oview_type_2D_export_progress_thread.h"

#include <vector>

namespace vemi::view2d_testing {

class export_owner_wnd final : public wnd, public view_type_2D_export_owner
{
public:
    explicit export_owner_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}
    operation_result& get_export_result() override { return result; }
    void on_post(std::uintptr_t wparam, std::intptr_t) override
    {
        if (wparam == 1234)
            replies.push_back(result);
    }
    operation_result result;
    std::vector<operation_result> replies;
};

} // namespace vemi::view2d_testing
