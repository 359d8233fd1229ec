#pragma once

#include "graphics/view_type.h"
#include "graphics/view_wnd.h"

#include <memory>
#include <string>

namespace vemi::graphics::testing {

// A view type known only by its id (also its names); it makes no views
// unless a test type overrides create_view.
class named_view_type : public view_type
{
public:
    explicit named_view_type(std::wstring id) : view_type(nullptr), m_id(std::move(id)) {}
    void get_id(std::wstring& out) override { out = m_id; }
    int get_flag() override { return 1; }
    void get_name(std::wstring& out, int) override { out = m_id; }
    void get_display_name(std::wstring& out) override { out = m_id; }
    void create_view(std::shared_ptr<view_wnd>& out, const std::shared_ptr<wnd>&, int) override { out.reset(); }

private:
    std::wstring m_id;
};

} // namespace vemi::graphics::testing
