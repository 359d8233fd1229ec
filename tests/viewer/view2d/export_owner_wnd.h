#pragma once

// The window that drives the 2D export worker in the tests: it keeps every
// reply's result, as the progress window lists them.

#include "gui/wnd.h"
#include "viewer/view2d/export/oview_type_2D_export_progress_thread.h"

#include <deque>
#include <mutex>
#include <vector>

namespace vemi::view2d_testing {

class export_owner_wnd final : public wnd, public view_type_2D_export_owner
{
public:
    explicit export_owner_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}
    // Worker thread.
    void add_export_result(operation_result result) override
    {
        const std::lock_guard lock(m_lock);
        m_handed.push_back(std::move(result));
    }
    // A reply counts the oldest result handed over.
    void on_post(std::uintptr_t wparam, std::intptr_t) override
    {
        if (wparam != 1234)
            return;
        const std::lock_guard lock(m_lock);
        if (m_handed.empty()) {
            ++replies_without_result;
            return;
        }
        replies.push_back(std::move(m_handed.front()));
        m_handed.pop_front();
    }
    std::vector<operation_result> replies;
    int replies_without_result = 0;

private:
    std::mutex m_lock;
    std::deque<operation_result> m_handed; // guarded by m_lock
};

} // namespace vemi::view2d_testing
