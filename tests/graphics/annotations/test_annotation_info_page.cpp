/*
 * Tests for how the annotation information box reacts to a selection. They cover which pages it
 * plans and how they stack, which container and renderer supply the selection, how the basic page
 * merges the values of several selected annotations, how its edits are written back and counted,
 * and how the width selector text is read as a number. Every fixture test builds annotations
 * through `add`, which puts them on a renderer's picture and selects them there when asked.
 */
#include "test_annotation_info_page_kinds.h"

#include "graphics/annotations/windows/oannotation_info_box_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vemi;
using namespace vemi::graphics;
using namespace vemi::graphics::testing;

// Named: the unity build puts this file into another, and a test of external
// linkage may not derive from a fixture of an anonymous namespace there.
namespace info_page_scene_fixtures {

// A container showing two renderers side by side (views 0 and 1).
class info_page_two_view_container final : public quiet_container
{
public:
    // Keeps the two renderers so that view 0 returns `a` and view 1 returns `b`.
    info_page_two_view_container(std::shared_ptr<application> app, std::shared_ptr<renderer> a,
                                 std::shared_ptr<renderer> b)
        : quiet_container(std::move(app)), views{std::move(a), std::move(b)}
    {
    }
    // One row of two columns, which matches the two views in `views`.
    void get_matrix(int& rows, int& columns) override
    {
        rows = 1;
        columns = 2;
    }
    void get_view_renderer(std::shared_ptr<renderer>& out, int view_index) override
    {
        // Any view index outside 0..1 gives a null renderer.
        out = view_index >= 0 && view_index < 2 ? views[view_index] : nullptr;
    }
    std::shared_ptr<renderer> views[2];
};

// Fixture whose `add` supplies the fixture's own `type` to the shared helper of the kinds header.
struct info_page_scene : annotation_fixture
{
    // `kind` 'a' makes a kind that measures nothing, 's' makes a surface and any other character
    // makes a line. A nonzero `selected` selects the annotation on `on`.
    std::shared_ptr<annotation> add(char kind, const std::wstring& name, int selected,
                                    const std::shared_ptr<cell_renderer>& on)
    {
        return add_info_page_annotation(type, kind, name, selected, on);
    }
};

} // namespace info_page_scene_fixtures

using namespace info_page_scene_fixtures;

TEST_F(info_page_scene, pages_shown_and_heights_follow_the_selection)
{
    struct page_case
    {
        // Each character adds one annotation of that kind to the selection.
        const char* kinds;
        // Expected show flags, total height and tops. A top is only compared when its page is
        // shown.
        int basic, surface, exported, height, surface_top, export_top;
    };
    // Basic 40 px, surface 70 px, export 20 px high, 1-px gaps.
    const std::vector<page_case> cases = {
        {"", 0, 0, 0, 0, 0, 0},          // nothing selected: all hidden, height 0
        {"a", 1, 0, 0, 40, 0, 0},        // arrows only: basic page alone
        {"aa", 1, 0, 0, 40, 0, 0},
        {"l", 1, 0, 1, 61, 0, 41},       // a line: basic and export
        {"sl", 1, 0, 1, 61, 0, 41},      // surfaces and lines: no surface page
        {"s", 1, 1, 1, 132, 41, 112},    // surfaces only: all three
        {"ss", 1, 1, 1, 132, 41, 112},
        {"al", 1, 0, 1, 61, 0, 41},
    };
    for (const auto& pc : cases) {
        info_box_annotation_list list;
        // Counter that gives each annotation in a case its own name: n0, n1 and so on.
        int i = 0;
        for (const char* k = pc.kinds; *k; ++k)
            list.push_back(add(*k, L"n" + std::to_wstring(i++), 1, r));
        // With "s", basic takes 0..40, the surface page starts at 40+1=41 and ends at 111, and
        // export starts at 112 and ends at 132. With "l", export starts straight after basic at
        // 41, which gives a height of 61.
        const auto layout = plan_info_box_pages(list, 40, 70, 20);
        SCOPED_TRACE(pc.kinds);
        EXPECT_EQ(layout.show_basic, pc.basic);
        EXPECT_EQ(layout.show_surface, pc.surface);
        EXPECT_EQ(layout.show_export, pc.exported);
        EXPECT_EQ(layout.height, pc.height);
        // Tops of hidden pages are left unchecked.
        if (pc.surface) {
            EXPECT_EQ(layout.surface_top, pc.surface_top);
        }
        if (pc.exported) {
            EXPECT_EQ(layout.export_top, pc.export_top);
        }
    }
}

TEST_F(info_page_scene, selection_is_the_first_shown_renderer_with_selected_annotations)
{
    // A second renderer, shown as view 1 of the two-view container.
    auto r2 = std::make_shared<cell_renderer>(app);
    auto two = std::make_shared<info_page_two_view_container>(app, r, r2);
    add('l', L"unselected", 0, r);
    const auto later = add('l', L"later", 1, r2);

    std::shared_ptr<container_wnd> found;
    std::shared_ptr<renderer> owner;
    info_box_annotation_list list;
    // `c` has only an unselected annotation, so the search moves on to `two`. There view 0 (`r`)
    // has no selection either, so `r2` with "later" is found.
    ASSERT_EQ(collect_info_box_selection({c, two}, found, owner, list), 1)
        << "a container without a selection is passed over";
    EXPECT_EQ(found, two);
    EXPECT_EQ(owner, r2);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front(), later);

    // With "first" now selected on `r`, view 0 of `two` comes before `r2`, and "later" is left out
    // of the list.
    const auto first = add('s', L"first", 1, r);
    ASSERT_EQ(collect_info_box_selection({two}, found, owner, list), 1);
    EXPECT_EQ(owner, r) << "the first renderer with a selection wins; later ones are not shown";
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front(), first);

    // Once nothing is selected, the call returns 0 and clears every out-parameter left over from
    // the previous call.
    first->set_selected(0, r);
    later->set_selected(0, r2);
    EXPECT_EQ(collect_info_box_selection({c, two}, found, owner, list), 0);
    EXPECT_FALSE(found);
    EXPECT_FALSE(owner);
    EXPECT_TRUE(list.empty());
}

namespace {

// Packs red into the low byte and alpha into the high byte. For example, info_page_rgba(1, 2, 3)
// gives 0xFF030201.
constexpr std::uint32_t info_page_rgba(int red, int green, int blue, int alpha = 255)
{
    return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue) << 16 | static_cast<std::uint32_t>(alpha) << 24;
}

// One selected annotation's appearance: own colour (0: the default), own
// width (0: the default) and name.
struct info_page_look
{
    std::uint32_t colour;
    double width;
    const wchar_t* name;
};

} // namespace

TEST_F(info_page_scene, basic_page_values_compare_the_selection)
{
    // The colour a line takes when it has no colour of its own, read from an unselected probe.
    std::uint32_t default_colour = 0;
    add('l', L"probe", 0, r)->get_line_colour(default_colour);
    struct basic_case
    {
        const char* what;
        std::vector<info_page_look> looks;
        // Expected check state. The cases give 0 when all colours are own, 1 when all are default
        // and 2 when they are mixed.
        int check;
        std::uint32_t colour;
        // Expected width value. It is -1 when the widths or the default-width flags differ. A
        // width of 2.5 is expected to show as 2.
        int width;
        int name_enabled;
        const wchar_t* name;
    };
    const std::uint32_t red = info_page_rgba(200, 10, 10);
    const std::uint32_t blue = info_page_rgba(10, 10, 200);
    const std::vector<basic_case> cases = {
        {"one own", {{red, 2.5, L"a"}}, 0, red, 2, 1, L"a"},
        {"one default", {{0, 0, L"x"}}, 1, default_colour, 0, 1, L"x"},
        {"different colours", {{red, 3, L"a"}, {blue, 3, L"b"}}, 2, info_page_rgba(0, 0, 0, 1), 3, 0, L""},
        {"same colour, one default", {{default_colour, 0, L"a"}, {0, 0, L"a"}}, 2, default_colour, 0, 0, L""},
        {"both default", {{0, 0, L"a"}, {0, 0, L"b"}}, 1, default_colour, 0, 0, L""},
        {"widths differ", {{red, 2, L"a"}, {red, 4, L"b"}}, 0, red, -1, 0, L""},
        {"width flag differs", {{red, 1, L"a"}, {red, 0, L"b"}}, 0, red, -1, 0, L""},
    };
    for (const auto& bc : cases) {
        SCOPED_TRACE(bc.what);
        info_box_annotation_list list;
        for (const auto& look : bc.looks) {
            auto a = add('l', look.name, 1, r);
            // A zero colour or zero width in a look leaves the annotation on its default.
            if (look.colour != 0)
                a->set_line_colour(0, &look.colour);
            if (look.width != 0)
                a->set_line_width(0, look.width);
            list.push_back(a);
        }
        info_box_basic_values v;
        // The call returns 1 for a non-empty list and 0 for an empty one, as checked below.
        ASSERT_EQ(info_box_basic_values_of(list, v), 1);
        EXPECT_EQ(v.check_state, bc.check);
        EXPECT_EQ(v.colour, bc.colour);
        EXPECT_EQ(v.width_value, bc.width);
        EXPECT_EQ(v.name_enabled, bc.name_enabled);
        EXPECT_EQ(v.name, bc.name);
    }
    info_box_basic_values empty;
    EXPECT_EQ(info_box_basic_values_of({}, empty), 0);
    info_box_comparison c;
    // Property value 1 is expected to compare nothing and return 0.
    EXPECT_EQ(compare_info_box_selection(static_cast<info_box_property>(1), {add('l', L"p", 1, r)}, c), 0)
        << "no property 1";
}

TEST_F(info_page_scene, basic_page_edits_write_every_selected_annotation)
{
    std::uint32_t default_colour = 0;
    const std::uint32_t chosen = info_page_rgba(1, 2, 3);
    const std::uint32_t own = info_page_rgba(9, 8, 7);
    auto on_default = add('l', L"a", 1, r);
    auto with_own = add('l', L"b", 1, r);
    on_default->get_line_colour(default_colour);
    with_own->set_line_colour(0, &own);
    const info_box_annotation_list both = {on_default, with_own};

    // Unchecking freezes the effective colour; an own colour stays.
    EXPECT_EQ(apply_info_box_property(info_box_property::colour, both, 0, nullptr, 0, L""), 1);
    // `flag` receives 0 for an own colour and 1 for the default colour.
    std::uint32_t got = 0;
    int flag = -1;
    on_default->get_line_colour(got, &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(got, default_colour);
    with_own->get_line_colour(got, &flag);
    EXPECT_EQ(got, own);

    // A chosen colour reaches both; the same colour again changes nothing.
    EXPECT_EQ(apply_info_box_property(info_box_property::colour, both, 0, &chosen, 0, L""), 2);
    EXPECT_EQ(apply_info_box_property(info_box_property::colour, both, 0, &chosen, 0, L""), 0);
    for (const auto& a : both) {
        a->get_line_colour(got, &flag);
        EXPECT_EQ(got, chosen);
        EXPECT_EQ(flag, 0);
    }
    // Checked: back to the default colour.
    EXPECT_EQ(apply_info_box_property(info_box_property::colour, both, 1, nullptr, 0, L""), 2);
    on_default->get_line_colour(got, &flag);
    EXPECT_EQ(flag, 1);

    struct width_case
    {
        int flag;
        double width;
        int changed;
        int use_default;
        double expected;
    };
    // The rows run in order on the same two annotations, so each row's expectation depends on the
    // state the previous row left.
    const std::vector<width_case> widths = {
        {0, 2.0, 2, 0, 2.0},  // both leave the default for 2
        {0, 2.0, 0, 0, 2.0},  // the same width again: nothing
        {0, 11.0, 0, 0, 2.0}, // outside 1..10: nothing
        {0, 0.5, 0, 0, 2.0},
        {0, 10.0, 2, 0, 10.0},
        {1, 0.0, 2, 1, 10.0}, // back to the default width
        {1, 0.0, 0, 1, 10.0},
    };
    for (const auto& wc : widths) {
        SCOPED_TRACE(wc.width);
        // Widths outside 1..10 are rejected: 11 and 0.5 leave the earlier width of 2 in place.
        EXPECT_EQ(apply_info_box_property(info_box_property::line_width, both, wc.flag, nullptr, wc.width, L""),
                  wc.changed);
        for (const auto& a : both) {
            EXPECT_EQ(a->use_default_line_width, wc.use_default);
            EXPECT_DOUBLE_EQ(a->line_width, wc.expected);
        }
    }

    // Passing an empty name gives one change. The identical call after it finds nothing to change.
    EXPECT_EQ(apply_info_box_property(info_box_property::name, {with_own}, 0, nullptr, 0, L""), 1)
        << "an emptied edit gives an empty name";
    EXPECT_EQ(with_own->get_name(), L"");
    EXPECT_EQ(apply_info_box_property(info_box_property::name, {with_own}, 0, nullptr, 0, L""), 0);
    // An empty list never counts a change, even with a colour given.
    EXPECT_EQ(apply_info_box_property(info_box_property::colour, {}, 0, &chosen, 0, L""), 0);
}

TEST(info_page_width_text, selector_text_reads_as_a_value)
{
    // The default word reads as 0, empty or non-numeric text as -1, and leading digits as their
    // value, so "3px" gives 3.
    const std::vector<std::pair<std::wstring, int>> cases = {
        {L"Default", 0}, {L"", -1}, {L"7", 7}, {L"10", 10}, {L"3px", 3}, {L"x", -1},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(info_box_width_value(text, L"Default"), value) << std::string(text.begin(), text.end());
}
