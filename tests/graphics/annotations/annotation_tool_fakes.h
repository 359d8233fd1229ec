#pragma once

#include "annotation_fakes.h"

#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

// A container whose current tool ends creations and edits the way the
// create-annotation tool does, for the protocol tests of the 2D kinds.  The
// renderer and window mapping are those of annotation_fakes.h: the image
// point (x, y) lies on window pixel (100 + 200 x, 49 - 100 y).
namespace vemi::graphics::testing {

// Ends what the annotation started: end_creation while creating (the
// annotation leaves the image on 0 or a cancel), end_edit while editing.
class finishing_tool final : public container_tool
{
public:
    std::wstring get_id() const override { return L"FINISHING"; }
    std::wstring get_title() const override { return L"Finishing"; }
    std::uint8_t get_default_modifiers() const override { return 0; }
    int get_default_key() const override { return 0; }
    std::uint8_t get_default_mouse_buttons() const override { return 0; }
    void end_drag(const container_ptr& c, int cell, int cancel) override
    {
        cancels.push_back(cancel);
        if (const auto made = std::exchange(creating, nullptr)) {
            const int kept = made->end_creation(c, cell);
            if (cancel || !kept)
                picture->remove_annotation(made);
        }
        if (const auto edited = std::exchange(editing, nullptr))
            edited->end_edit(c, cell, cancel);
    }

    std::shared_ptr<graphics::image> picture;
    std::shared_ptr<annotation> creating;
    std::shared_ptr<annotation> editing;
    std::vector<int> cancels;
};

// The fixture's container with a current tool and a support set.
class tool_container final : public cell_container
{
public:
    using cell_container::cell_container;
    void get_current_tool(std::shared_ptr<container_tool>& out) override { out = tool; }
    void get_support_set(std::shared_ptr<container_support_set>& out) override { out = set; }

    std::shared_ptr<finishing_tool> tool = std::make_shared<finishing_tool>();
    std::shared_ptr<container_support_set> set;
};

// Drives one annotation kind the way the create-annotation tool does, in
// window pixels of cell 0.
struct kind_driver
{
    std::shared_ptr<cell_renderer> r;
    std::shared_ptr<tool_container> c;

    // A new annotation of `type` on the picture, created from a press at (x, y).
    std::shared_ptr<annotation> start(annotation_type& type, double x, double y)
    {
        auto a = type.create_annotation(L"2D", L"m1", nullptr);
        r->picture->add_annotation(a, nullptr);
        c->tool->picture = r->picture;
        c->tool->creating = a;
        a->begin_creation(c, 0);
        a->on_left_button_down(c, 0, x, y, 0, 0);
        return a;
    }
    void edit(const std::shared_ptr<annotation>& a, int hit_code, int mode, double x, double y)
    {
        c->tool->picture = r->picture;
        c->tool->editing = a;
        a->begin_edit(c, 0, hit_code, mode);
        a->on_left_button_down(c, 0, x, y, 0, 0);
    }
    void move(const std::shared_ptr<annotation>& a, double x, double y) { a->on_mouse_move(c, 0, x, y, 0, 0); }
    void release(const std::shared_ptr<annotation>& a, double x, double y)
    {
        a->on_left_button_up(c, 0, x, y, 0, 0);
    }
    // 1 while `a` is still on the picture.
    int kept(const std::shared_ptr<annotation>& a) const
    {
        for (const auto& held : r->picture->get_annotations())
            if (held == a)
                return 1;
        return 0;
    }
    // Window position of image point p.
    std::array<double, 2> window_of(const std::shared_ptr<annotation>& a, const point3& p) const
    {
        double x = 0;
        double y = 0;
        EXPECT_TRUE(a->image_to_window(c, 0, p, x, y));
        return {x, y};
    }
};

} // namespace vemi::graphics::testing
