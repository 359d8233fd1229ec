#pragma once

#include "graphics/annotations/windows/oannotation_info_box_surface_wnd.h"
#include "gui/gui_dialog.h"
#include "platform/common_dialogs.h"
#include "gui/wnd.h"

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The selection the information box's sub-pages find in their tests: the
// renderer `view` and the annotations `selection` holds at that moment.
namespace vemi::graphics::testing {

template <class R>
info_box_selection_finder fixed_info_box_selection(const std::shared_ptr<R>& view,
                                                   const std::list<std::shared_ptr<annotation>>& selection)
{
    return [view, &selection](std::shared_ptr<container_wnd>& c, std::shared_ptr<renderer>& r,
                              std::list<std::shared_ptr<annotation>>& out) {
        c.reset();
        r = view;
        out = selection;
        return out.empty() ? 0 : 1;
    };
}

// A hidden top-level window the sub-pages' child dialogs are made in, as the
// information box window holds them.
class info_box_page_parent final : public wnd
{
public:
    using wnd::wnd;
    static std::shared_ptr<info_box_page_parent> make(std::shared_ptr<application> app)
    {
        auto w = std::make_shared<info_box_page_parent>(std::move(app));
        if (!w->create_in(nullptr, std::make_unique<gui_dialog>(1256), 0, false, nullptr, 1256))
            return nullptr;
        return w;
    }
};

// Answers the save dialog with one path and keeps what it was asked.
class info_box_save_answer final : public platform::common_dialogs::responder
{
public:
    std::vector<std::wstring> answer_paths(const platform::common_dialogs::request& r) override
    {
        asked.push_back(r);
        return {path};
    }
    std::optional<platform::colorref> answer_colour(const platform::common_dialogs::request&) override { return {}; }
    std::wstring path;
    std::vector<platform::common_dialogs::request> asked;
};

} // namespace vemi::graphics::testing
