// The annotation set editor's geometry and drags as pure tables: container
// sizes, the canvas and its eight rectangles, alignment, hidden labels, the
// slot a dragged widget keeps, drops at the halves of items and content
// items, drops outside every container, and a refused insert that must not
// lose the dragged item.  Widgets measure 7 pixels a character, so "+" is
// 27 x 20, "Orientation" 97 x 20 and a one-letter item 27 x 20.
#include "annotation_fixture.h"

namespace vemi::testing {
namespace {

using wnd_t = annotation_set_wnd;

TEST(AnnotationSetLayout, ContainerSizesFromTheirElements)
{
    struct size_case
    {
        std::vector<std::pair<double, double>> elements;
        double width, height;
    };
    const size_case cases[] = {
        {{{27, 20}}, 50, 40},                        // empty: the "+" alone, minimum width
        {{{97, 20}, {27, 20}}, 117, 63},             // orientation label and "+"
        {{{90, 20}, {27, 20}, {27, 20}}, 110, 86},   // two elements below the first, 3 apart
        {{{0, 0}, {27, 20}}, 50, 40},                // an empty first element adds no spacing
    };
    for (const size_case& k : cases) {
        container_extent e;
        for (const auto& [w, h] : k.elements)
            e.add(w, h);
        EXPECT_DOUBLE_EQ(e.container_width(), k.width) << k.elements.size();
        EXPECT_DOUBLE_EQ(e.container_height(), k.height) << k.elements.size();
    }
}

struct canvas_case
{
    const char* what;
    bool orientation;
    double area_w, area_h;
    double extent_w, extent_h;
    std::array<annotation_rect, 8> rects;
};

TEST(AnnotationSetLayout, CanvasAndRectanglesOfAnEmptyEntry)
{
    const canvas_case cases[] = {
        {"orientation, small area", true, 300, 200, 337, 263,
         {{{10, 10, 50, 40},
           {110, 10, 117, 63},
           {277, 10, 50, 40},
           {210, 100, 117, 63},
           {277, 213, 50, 40},
           {110, 190, 117, 63},
           {10, 213, 50, 40},
           {10, 100, 117, 63}}}},
        {"no orientation, small area", false, 300, 200, 270, 240,
         {{{10, 10, 50, 40},
           {124, 10, 50, 40},
           {238, 10, 50, 40},
           {238, 100, 50, 40},
           {238, 190, 50, 40},
           {124, 190, 50, 40},
           {10, 190, 50, 40},
           {10, 100, 50, 40}}}},
        // The canvas is the area less 2: the outer containers sit at its
        // edges, 1 and 5 centred, 3 and 7 vertically centred.
        {"no orientation, large area", false, 800, 600, 270, 240,
         {{{10, 10, 50, 40},
           {374, 10, 50, 40},
           {738, 10, 50, 40},
           {738, 279, 50, 40},
           {738, 548, 50, 40},
           {374, 548, 50, 40},
           {10, 548, 50, 40},
           {10, 279, 50, 40}}}},
    };
    for (const canvas_case& k : cases) {
        auto app = std::make_shared<annotation_application>();
        auto set = new_annotation_set();
        set->reset_modalities();
        set->get_default_modality()->set_orientation(k.orientation ? 1 : 0);
        auto editor = std::make_shared<fake_annotation_host>(app, set, nullptr);
        editor->area_width = k.area_w;
        editor->area_height = k.area_h;
        editor->on_init();
        EXPECT_DOUBLE_EQ(editor->extent_width, k.extent_w) << k.what;
        EXPECT_DOUBLE_EQ(editor->extent_height, k.extent_h) << k.what;
        for (int p = 0; p < 8; ++p) {
            const annotation_rect& r = editor->container_rects[std::size_t(p)];
            const annotation_rect& e = k.rects[std::size_t(p)];
            EXPECT_DOUBLE_EQ(r.x, e.x) << k.what << " " << p;
            EXPECT_DOUBLE_EQ(r.y, e.y) << k.what << " " << p;
            EXPECT_DOUBLE_EQ(r.width, e.width) << k.what << " " << p;
            EXPECT_DOUBLE_EQ(r.height, e.height) << k.what << " " << p;
            // Alignment of the "+" element: left, centred or right, 10 in.
            const auto& plus = *editor->plus_buttons[std::size_t(p)];
            const int left = int(e.x + 10), centred = int(e.x + e.width / 2 - 13.5),
                      right = int(e.x + e.width - 27 - 10);
            const int expected_x = (p == 0 || p == 6 || p == 7) ? left : (p == 1 || p == 5) ? centred : right;
            EXPECT_EQ(plus.x(), expected_x) << k.what << " " << p;
            const double above = (k.orientation && p % 2 == 1) ? 23 : 0;
            EXPECT_EQ(plus.y(), int(e.y + 10 + above)) << k.what << " " << p;
            if (p % 2 == 1) {
                const auto& label = *editor->orientation_labels[std::size_t(p)];
                if (k.orientation)
                    EXPECT_EQ(label.y(), int(e.y + 10)) << k.what << " " << p;
                else
                    EXPECT_EQ(label.x(), int(wnd_t::hidden_x)) << k.what << " " << p;
            }
        }
    }
}

// Container 0 holds A, B, C; container 2 holds D; orientation off.
struct drag_fixture
{
    std::shared_ptr<annotation_application> app = std::make_shared<annotation_application>();
    std::shared_ptr<annotation_set> set = new_annotation_set();
    std::shared_ptr<fake_annotation_host> editor;
    std::map<std::wstring, std::shared_ptr<db::annotation_item_base<wchar_t>>> items;

    drag_fixture()
    {
        set->reset_modalities();
        auto entry = set->get_default_modality();
        entry->set_orientation(0);
        for (const wchar_t* n : {L"A", L"B", L"C"})
            entry->get_container(0)->add_item(items[n] = annotation_line(n));
        entry->get_container(2)->add_item(items[L"D"] = annotation_line(L"D"));
        editor = std::make_shared<fake_annotation_host>(app, set, nullptr);
        editor->on_init();
    }
    std::shared_ptr<annotation_widget> widget(const wchar_t* name) { return editor->find_item_widget(items[name]); }
    std::vector<std::wstring> at(int p) { return names_at(*set->get_default_modality(), p); }
};

TEST(AnnotationSetLayout, ItemDropsAtTheHalvesOfItems)
{
    struct drop_case
    {
        const char* what;
        const wchar_t* dragged;
        const wchar_t* over; // the widget the pointer ends on; null: the canvas middle
        double dy;           // from that widget's top
        std::vector<std::wstring> at0, at2;
    };
    const drop_case cases[] = {
        {"below the middle of the last item of another container", L"A", L"D", 15, {L"B", L"C"}, {L"D", L"A"}},
        {"above the middle of the first item", L"A", L"D", 2, {L"B", L"C"}, {L"A", L"D"}},
        {"exactly at the middle counts as below", L"B", L"D", 10, {L"A", L"C"}, {L"D", L"B"}},
        {"outside every container", L"C", nullptr, 0, {L"A", L"B", L"C"}, {L"D"}},
        {"lower half of the item just above its place", L"B", L"A", 15, {L"A", L"B", L"C"}, {L"D"}},
        {"below the last of its own container", L"A", L"C", 15, {L"B", L"C", L"A"}, {L"D"}},
        {"above the first of its own container", L"C", L"A", 5, {L"C", L"A", L"B"}, {L"D"}},
    };
    for (const drop_case& k : cases) {
        drag_fixture f;
        const auto source = f.widget(k.dragged);
        ASSERT_NE(source, nullptr) << k.what;
        double x = f.editor->extent_width / 2, y = f.editor->extent_height / 2;
        if (k.over) {
            const auto target = f.widget(k.over);
            x = target->x() + 5;
            y = target->y() + k.dy;
        }
        f.editor->select_item_widget(source);
        f.editor->drag_item(source, source->x() + 3, source->y() + 3);
        f.editor->drag_item(source, x, y);
        f.editor->drop_item();
        EXPECT_EQ(f.at(0), k.at0) << k.what;
        EXPECT_EQ(f.at(2), k.at2) << k.what;
        EXPECT_EQ(f.editor->drag_copy, nullptr) << k.what;
        EXPECT_EQ(f.editor->hover_position, -1) << k.what;
        EXPECT_LT(source->x(), 10000) << k.what; // placed again
    }
}

TEST(AnnotationSetLayout, ADraggedItemKeepsItsSlotAndFollowsThePointer)
{
    drag_fixture f;
    const auto a = f.widget(L"A");
    const auto b = f.widget(L"B");
    const int a_y = a->y();
    const int b_y = b->y();
    f.editor->drag_item(a, a->x() + 4, a_y + 6);
    f.editor->drag_item(a, 150, 120);
    EXPECT_EQ(a->x(), int(wnd_t::dragged_xy));
    EXPECT_EQ(a->y(), int(wnd_t::dragged_xy));
    EXPECT_EQ(b->y(), b_y); // the slot of A stays empty
    ASSERT_NE(f.editor->drag_copy, nullptr);
    EXPECT_EQ(f.editor->drag_copy->get_text(), L"A");
    EXPECT_TRUE(f.editor->drag_copy->is_selected());
    EXPECT_EQ(f.editor->drag_copy->x(), 150 - 4);
    EXPECT_EQ(f.editor->drag_copy->y(), 120 - 6);
    f.editor->drop_item();
    EXPECT_EQ(a->y(), a_y);
}

TEST(AnnotationSetLayout, ARefusedInsertPutsTheItemBack)
{
    // The same item in containers 0 and 2: container 2 refuses it a second
    // time, and the item must stay in container 0 at its index.
    drag_fixture f;
    auto entry = f.set->get_default_modality();
    entry->get_container(2)->add_item(f.items[L"B"]);
    f.editor->show_modality(entry);
    f.editor->layout_containers();
    const auto b = f.widget(L"B");
    const auto d = f.widget(L"D");
    f.editor->drag_item(b, b->x() + 1, b->y() + 1);
    f.editor->drag_item(b, d->x() + 2, d->y() + 15);
    f.editor->drop_item();
    EXPECT_EQ(f.at(0), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_EQ(f.at(2), (std::vector<std::wstring>{L"D", L"B"}));
}

TEST(AnnotationSetLayout, ContentDropsAtTheHalvesOfContentItems)
{
    struct content_case
    {
        const char* what;
        int dragged;    // index of a, b, c
        double x;       // pointer x at the drop
        std::vector<std::wstring> order;
    };
    // Widgets "a" at 10, "b" at 42, "c" at 74, each 27 wide.
    const content_case cases[] = {
        {"left of the middle of the first", 2, 20, {L"c", L"a", L"b"}},
        {"right of the middle of the last", 0, 90, {L"b", L"c", L"a"}},
        {"between", 0, 60, {L"b", L"a", L"c"}},
        {"its own place", 1, 40, {L"a", L"b", L"c"}},
    };
    for (const content_case& k : cases) {
        drag_fixture f;
        const auto line = f.items[L"A"];
        for (const wchar_t* t : {L"a", L"b", L"c"}) {
            auto text = db::annotation_content_text_item_base<wchar_t>::create();
            text->set_text(t);
            line->add_content(text);
        }
        f.editor->select_item_widget(f.widget(L"A"));
        ASSERT_EQ(f.editor->content_widgets.size(), 3u);
        EXPECT_EQ(f.editor->content_widgets[2]->x(), 74);
        const auto source = f.editor->content_widgets[std::size_t(k.dragged)];
        f.editor->select_content_widget(source);
        f.editor->drag_content(source, source->x() + 2, 8);
        f.editor->drag_content(source, k.x, 8);
        // The row keeps the dragged widget's slot.
        EXPECT_EQ(source->x(), int(wnd_t::dragged_xy)) << k.what;
        for (std::size_t i = 0; i < 3; ++i) {
            if (int(i) != k.dragged) {
                EXPECT_EQ(f.editor->content_widgets[i]->x(), int(10 + 32 * i)) << k.what;
            }
        }
        f.editor->drop_content();
        EXPECT_EQ(labels_of(*line), k.order) << k.what;
        EXPECT_LT(source->x(), 10000) << k.what;
    }
}

} // namespace
} // namespace vemi::testing
