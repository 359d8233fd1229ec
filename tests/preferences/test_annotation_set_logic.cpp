// The annotation set editor's logic over a fake host: opening, modality
// entries with Same As Default and Orientation, "+" elements, content
// insertion and replacement, the name checks of OK, the question of
// Cancel, the content menu and its dispatch.
#include "annotation_fixture.h"

namespace vemi::testing {
namespace {

using host = fake_annotation_host;
using wnd_t = annotation_set_wnd;

// Each case builds its own application, a fresh set and a host editor, so no state carries over
// between cases. Passing open as false defers on_init, letting a test change the set or its
// entries first, because on_init reads the set as it stands at that moment.
struct editor_case
{
    std::shared_ptr<annotation_application> app = std::make_shared<annotation_application>();
    std::shared_ptr<annotation_set> set = new_annotation_set();
    std::shared_ptr<host> editor;

    // A null list means no other sets to check names against; the name checks below then accept
    // any name, including an empty one.
    explicit editor_case(const annotation_set_wnd::item_list* list = nullptr, bool open = true)
    {
        editor = std::make_shared<host>(app, set, list);
        if (open)
            editor->on_init();
    }
    // Returns the set's default entry by reference. The editor may be showing another entry, so
    // tests use this to reach the default directly.
    db::oannotation_modality_base_1_0_0_0<wchar_t>& default_entry() { return *set->get_default_modality(); }
    // Adds an item to `position` of the entry shown and selects it.
    std::shared_ptr<db::annotation_item_base<wchar_t>> add_selected(int position)
    {
        // add_annotation_item works on the entry current() shows and is expected to append to the
        // container at that position and select the new widget; the item is then read back as that
        // container's last one.
        editor->add_annotation_item(position);
        return editor->current()->get_container(position)->get_items().back();
    }
};

// Opening a fresh set shows its single "Default" entry. The orientation check is on and enabled,
// the layout is editable, and content stays disabled because no item is selected yet.
TEST(AnnotationSetLogic, ANewSetOpensOnItsDefaultEntry)
{
    editor_case c;
    ASSERT_EQ(c.set->get_modalities().size(), 1u);
    EXPECT_EQ(c.editor->current(), c.set->get_default_modality());
    EXPECT_EQ(c.editor->current()->get_modality(), L"Default");
    EXPECT_FALSE(c.editor->same_as_default_shown);
    EXPECT_EQ(c.editor->checks[wnd_t::orientation_check], 1);
    EXPECT_TRUE(c.editor->enabled[wnd_t::orientation_check]);
    EXPECT_TRUE(c.editor->is_layout_editable());
    EXPECT_FALSE(c.editor->content_enabled);
    EXPECT_EQ(c.editor->texts[wnd_t::name_label], L"Name");
    EXPECT_EQ(c.editor->texts[wnd_t::same_as_default_check], L"Same As Default");
    EXPECT_EQ(c.editor->texts[wnd_t::cancel_button], L"Cancel");
    EXPECT_EQ(c.editor->texts[wnd_t::name_edit], L"Set");
    EXPECT_EQ(c.editor->caption, L"Annotation Set Edition");
    // "Default" and the 38 codes, in order, without DX.
    ASSERT_EQ(c.editor->choices.size(), 39u);
    EXPECT_EQ(c.editor->choices.front(), L"Default");
    EXPECT_EQ(c.editor->choices[1], L"AS");
    EXPECT_EQ(c.editor->choices.back(), L"XC");
    EXPECT_TRUE(std::is_sorted(c.editor->choices.begin() + 1, c.editor->choices.end()));
    EXPECT_EQ(std::count(c.editor->choices.begin(), c.editor->choices.end(), L"DX"), 0);
    // Eight "+" elements, four orientation labels at the odd positions.
    for (int p = 0; p < 8; ++p) {
        ASSERT_NE(c.editor->plus_buttons[std::size_t(p)], nullptr) << p;
        EXPECT_EQ(c.editor->plus_buttons[std::size_t(p)]->get_text(), L"+");
        EXPECT_EQ(c.editor->orientation_labels[std::size_t(p)] != nullptr, p % 2 == 1) << p;
    }
}

// MR is added before CT, yet the editor is expected to open on CT, so "first" means first in the
// set's own order, not in insertion order.
TEST(AnnotationSetLogic, AnEntryWithoutDefaultMarkOpensOnTheFirstEntry)
{
    editor_case c(nullptr, false);
    c.set->get_or_add_modality(L"MR");
    c.set->get_or_add_modality(L"CT");
    c.editor->on_init();
    ASSERT_NE(c.editor->current(), nullptr);
    EXPECT_EQ(c.editor->current()->get_modality(), L"CT");
    // Choosing "Default" shows that same entry; no position is indexed out
    // of range on the way.
    c.editor->on_modality_chosen(true, L"Default");
    EXPECT_EQ(c.editor->current()->get_modality(), L"CT");
}

// Choosing a code that has no entry creates one marked same-as-default. Its own orientation flag
// is 1, but the check shows the default entry's 0, disabled, and the layout cannot be edited.
TEST(AnnotationSetLogic, AnUnknownModalityShowsTheDefaultLayoutNotEditable)
{
    editor_case c;
    c.add_selected(0);
    // The orientation is changed on the model, not through the editor, so the check state seen
    // later can only come from the default entry.
    c.default_entry().set_orientation(0);
    c.editor->on_modality_chosen(false, L"CT");
    const auto ct = c.set->find_modality(L"CT");
    ASSERT_NE(ct, nullptr);
    EXPECT_EQ(c.editor->current(), ct);
    EXPECT_EQ(ct->get_same_as_default(), 1);
    EXPECT_EQ(ct->get_orientation(), 1);
    EXPECT_TRUE(c.editor->same_as_default_shown);
    EXPECT_EQ(c.editor->checks[wnd_t::same_as_default_check], 1);
    EXPECT_EQ(c.editor->checks[wnd_t::orientation_check], 0); // the default entry's flag
    EXPECT_FALSE(c.editor->enabled[wnd_t::orientation_check]);
    EXPECT_FALSE(c.editor->is_layout_editable());
    // Clones of the default entry's items.
    EXPECT_EQ(names_at(*ct, 0), std::vector<std::wstring>{L"Annotation"});
    // Comparing shared pointers, not names: the new entry holds its own copies of the default's
    // items rather than sharing them.
    EXPECT_NE(ct->get_container(0)->get_items()[0], c.default_entry().get_container(0)->get_items()[0]);
    // The Orientation check of a same-as-default entry changes nothing.
    c.editor->checks[wnd_t::orientation_check] = 1;
    c.editor->on_orientation_clicked();
    EXPECT_EQ(ct->get_orientation(), 1);
    EXPECT_EQ(c.default_entry().get_orientation(), 0);
    // "Default" shows the default entry again.
    c.editor->on_modality_chosen(true, L"Default");
    EXPECT_EQ(c.editor->current(), c.set->get_default_modality());
}

// Turning Same As Default off copies the default's orientation (0) and items into MR. Turning it
// back on empties MR before cloning again, so position 3 holds one item rather than two.
TEST(AnnotationSetLogic, SameAsDefaultOffCopiesTheDefaultAndOnEmptiesTheEntry)
{
    editor_case c;
    c.add_selected(3);
    c.default_entry().set_orientation(0);
    c.editor->on_modality_chosen(false, L"MR");
    const auto mr = c.set->find_modality(L"MR");
    c.editor->checks[wnd_t::same_as_default_check] = 0;
    c.editor->on_same_as_default_clicked();
    EXPECT_EQ(mr->get_same_as_default(), 0);
    EXPECT_EQ(mr->get_orientation(), 0);
    EXPECT_EQ(names_at(*mr, 3), std::vector<std::wstring>{L"Annotation"});
    EXPECT_TRUE(c.editor->is_layout_editable());
    EXPECT_TRUE(c.editor->enabled[wnd_t::orientation_check]);
    c.editor->checks[wnd_t::same_as_default_check] = 1;
    c.editor->on_same_as_default_clicked();
    EXPECT_EQ(mr->get_same_as_default(), 1);
    // Shown again with the default's clones, but its own containers were
    // emptied first: exactly one item, not two.
    EXPECT_EQ(names_at(*mr, 3).size(), 1u);
    EXPECT_FALSE(c.editor->is_layout_editable());
    // On the default entry the check does nothing.
    c.editor->on_modality_chosen(true, L"Default");
    c.editor->checks[wnd_t::same_as_default_check] = 0;
    c.editor->on_same_as_default_clicked();
    EXPECT_EQ(c.default_entry().get_same_as_default(), 1);
}

// With orientation off, the labels at the odd positions are moved to hidden_x; with it back on,
// each gets a positive x again.
TEST(AnnotationSetLogic, OrientationOnTheDefaultEntryMovesTheLabels)
{
    editor_case c;
    c.editor->checks[wnd_t::orientation_check] = 0;
    c.editor->on_orientation_clicked();
    EXPECT_EQ(c.default_entry().get_orientation(), 0);
    for (int p = 1; p < 8; p += 2)
        EXPECT_EQ(c.editor->orientation_labels[std::size_t(p)]->x(), int(wnd_t::hidden_x)) << p;
    c.editor->checks[wnd_t::orientation_check] = 1;
    c.editor->on_orientation_clicked();
    for (int p = 1; p < 8; p += 2)
        EXPECT_GT(c.editor->orientation_labels[std::size_t(p)]->x(), 0) << p;
}

TEST(AnnotationSetLogic, PlusAddsAnAnnotationAndSelectsItDeleteRemovesIt)
{
    editor_case c;
    // "+" pressed at position 0, released over the "+" of position 2.
    const int released_on = c.editor->position_of_plus(c.editor->plus_buttons[2].get());
    ASSERT_EQ(released_on, 2);
    c.editor->add_annotation_item(released_on);
    EXPECT_EQ(names_at(c.default_entry(), 2), std::vector<std::wstring>{L"Annotation"});
    EXPECT_TRUE(names_at(c.default_entry(), 0).empty());
    const auto selected = c.editor->selected_item_widget.lock();
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->is_selected());
    EXPECT_TRUE(c.editor->content_enabled);
    // After removal and a new layout, the widget is parked at hidden_x and counted in
    // discarded_widgets, and the selected pointer still refers to it.
    c.editor->remove_annotation_item(selected->get_item());
    c.editor->layout_containers();
    EXPECT_TRUE(names_at(c.default_entry(), 2).empty());
    EXPECT_EQ(selected->x(), int(wnd_t::hidden_x));
    EXPECT_EQ(c.editor->discarded_widgets.size(), 1u);
}

// Content row: widgets at x 10, 5 apart; "ab" is 14 + 20 = 34 wide.
TEST(AnnotationSetLogic, ClicksInTheContentRowInsertTextWhereTheyFall)
{
    struct click_case
    {
        const char* what;
        double x;
        int index; // -1: nothing inserted
    };
    // Each widget's width is 7 per character plus 20, so "ab" and "cd" are 34 wide. The first
    // spans 10..44 and the second 49..83. So x 5 inserts at 0, 20 and 60 hit widgets and insert
    // nothing, 46.5 falls in the gap and inserts at 1, and 200 appends at 2.
    constexpr click_case cases[] = {
        {"left of the first", 5, 0},
        {"on the first", 20, -1},
        {"between", 46.5, 1},
        {"on the second", 60, -1},
        {"right of the last", 200, 2},
    };
    for (const click_case& k : cases) {
        editor_case c;
        const auto line = c.add_selected(0);
        for (const wchar_t* t : {L"ab", L"cd"}) {
            auto text = db::annotation_content_text_item_base<wchar_t>::create();
            text->set_text(t);
            line->add_content(text);
        }
        // The contents were added to the model after the item was selected. Deselecting and
        // selecting again rebuilds the content row from them.
        c.editor->select_item_widget(nullptr);
        c.editor->select_item_widget(c.editor->find_item_widget(line));
        ASSERT_EQ(c.editor->content_widgets.size(), 2u) << k.what;
        EXPECT_EQ(c.editor->content_widgets[1]->x(), 49) << k.what;
        // A click in a gap inserts an empty text at that index and begins editing it; a click on a
        // widget only does neither, as edits_begun shows.
        c.editor->insert_text_content_at(k.x);
        if (k.index < 0) {
            EXPECT_EQ(line->get_contents().size(), 2u) << k.what;
            EXPECT_EQ(c.editor->edits_begun, 0) << k.what;
            continue;
        }
        ASSERT_EQ(line->get_contents().size(), 3u) << k.what;
        EXPECT_TRUE(line->get_contents()[std::size_t(k.index)]->get_label().empty()) << k.what;
        EXPECT_EQ(c.editor->edits_begun, 1) << k.what;
        ASSERT_NE(c.editor->edited_widget, nullptr);
        EXPECT_EQ(c.editor->edited_widget->get_content(), line->get_contents()[std::size_t(k.index)]) << k.what;
        // An emptied text is removed when its edit ends.
        EXPECT_TRUE(c.editor->remove_content(c.editor->edited_widget->get_content())) << k.what;
        EXPECT_EQ(labels_of(*line), (std::vector<std::wstring>{L"ab", L"cd"})) << k.what;
    }
}

// Each case replaces the middle of three contents. The table pairs kind 1 with the tag kind, 2
// with dynamic and 3 with database: only these pairs change the object in place, and every other
// pair puts a new object at index 1.
TEST(AnnotationSetLogic, ContentOperationsAddAndReplaceByKind)
{
    // Replace mode on a selected content item of each kind with each new kind.
    enum kind_choice
    {
        tag,
        dynamic,
        database
    };
    struct replace_case
    {
        int old_kind; // db kind
        kind_choice made;
        bool same_object; // changed in place
        const wchar_t* label;
    };
    const replace_case cases[] = {
        {0, tag, false, L"[0010:0010] Patient's Name"},
        {1, tag, true, L"[0010:0010] Patient's Name"},
        {2, tag, false, L"[0010:0010] Patient's Name"},
        {2, dynamic, true, L"Zoom"},
        {1, dynamic, false, L"Zoom"},
        {3, dynamic, false, L"Zoom"},
        {3, database, true, L"DATABASE Study ID"},
        {0, database, false, L"DATABASE Study ID"},
    };
    for (const replace_case& k : cases) {
        editor_case c;
        const auto line = c.add_selected(0);
        auto before = db::annotation_content_text_item_base<wchar_t>::create();
        before->set_text(L"x");
        line->add_content(before);
        // The content of the old kind sits between texts "x" and "y", so a replacement must keep
        // index 1 and leave both neighbours untouched.
        auto old = db::create_annotation_content<wchar_t>(k.old_kind);
        line->add_content(old);
        auto after = db::annotation_content_text_item_base<wchar_t>::create();
        after->set_text(L"y");
        line->add_content(after);
        c.editor->select_item_widget(nullptr);
        c.editor->select_item_widget(c.editor->find_item_widget(line));
        // Replace mode acts on the selected content widget; the later part of the test shows that
        // without one nothing changes.
        c.editor->select_content_widget(c.editor->find_content_widget(old));
        if (k.made == tag)
            c.editor->add_dicom_tag_content(wnd_t::replace_mode);
        else if (k.made == dynamic)
            c.editor->add_dynamic_text_content(4, wnd_t::replace_mode);
        else
            c.editor->add_database_content(1907, wnd_t::replace_mode);
        // Replacing never inserts, so the count stays 3 for every pair.
        ASSERT_EQ(line->get_contents().size(), 3u) << k.old_kind << " " << k.made;
        const auto now = line->get_contents()[1];
        EXPECT_EQ(now == old, k.same_object) << k.old_kind << " " << k.made;
        EXPECT_EQ(now->get_label(), k.label) << k.old_kind << " " << k.made;
        const auto widget = c.editor->find_content_widget(now);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->get_text(), k.label);
        // The widget of the new or changed content becomes the selected content widget.
        EXPECT_EQ(c.editor->selected_content_widget.lock(), widget);
        EXPECT_EQ(labels_of(*line).front(), L"x");
        EXPECT_EQ(labels_of(*line).back(), L"y");
    }
    // Add mode appends and selects; without a selected content item, replace
    // changes nothing; a closed tag picker changes nothing.
    editor_case c;
    const auto line = c.add_selected(4);
    // Add mode appends in call order and selects the newest content, here at index 1.
    c.editor->add_database_content(1907, wnd_t::add_mode);
    c.editor->add_dynamic_text_content(0, wnd_t::add_mode);
    EXPECT_EQ(labels_of(*line), (std::vector<std::wstring>{L"DATABASE Study ID", L"Image Size"}));
    EXPECT_EQ(c.editor->selected_content_widget.lock()->get_content(), line->get_contents()[1]);
    c.editor->select_content_widget(nullptr);
    c.editor->add_dynamic_text_content(5, wnd_t::replace_mode);
    EXPECT_EQ(line->get_contents().size(), 2u);
    // A picked tag of 0 stands for a closed picker, and no content is added.
    c.app->picked_tag = 0;
    c.editor->add_dicom_tag_content(wnd_t::add_mode);
    EXPECT_EQ(line->get_contents().size(), 2u);
    // Without a selected item nothing is added and the picker is not asked.
    const int picks = c.app->picks;
    c.editor->select_item_widget(nullptr);
    c.editor->add_dicom_tag_content(wnd_t::add_mode);
    c.editor->add_database_content(1802, wnd_t::add_mode);
    EXPECT_EQ(c.app->picks, picks);
    EXPECT_EQ(line->get_contents().size(), 2u);
}

// The list holds an entry with this set's name "Set" and another named "Head". A name equal to
// another entry's name is refused; the comparison is exact, case-sensitive and untrimmed. Empty
// names are refused only when a list is given.
TEST(AnnotationSetLogic, NameChecksOfOk)
{
    auto same_id = new_annotation_set(L"as-1", L"Set");
    auto other = new_annotation_set(L"as-2", L"Head");
    const annotation_set_wnd::item_list list = {same_id, other};
    struct name_case
    {
        const wchar_t* name;
        bool with_list;
        const wchar_t* refusal; // null: accepted
    };
    const name_case cases[] = {
        {L"Set", true, nullptr},      // its own entry in the list
        {L"Head", true, L"This preset name is already defined."},
        {L"head", true, nullptr},     // letter case counts
        {L"Head ", true, nullptr},    // nothing trimmed
        {L"   ", true, nullptr},      // blanks are a name
        {L"", true, L"Invalid name."},
        {L"", false, nullptr},        // no list: anything
        {L"Head", false, nullptr},
    };
    for (const name_case& k : cases) {
        editor_case c(k.with_list ? &list : nullptr);
        c.editor->texts[wnd_t::name_edit] = k.name;
        c.editor->texts[wnd_t::comment_edit] = L"note";
        // The active check is cleared, so an accepted OK must write 0 into the set's active flag.
        c.editor->checks[wnd_t::active_check] = 0;
        c.editor->on_ok();
        // A refusal shows one message with the "OK||" button string, returns focus to the name
        // edit, keeps the editor open (ended -1) and leaves name and description unwritten.
        if (k.refusal) {
            ASSERT_EQ(c.app->messages.size(), 1u) << k.name;
            EXPECT_EQ(c.app->messages[0], k.refusal);
            EXPECT_EQ(c.app->buttons[0], L"OK||");
            EXPECT_EQ(c.editor->focused, wnd_t::name_edit);
            EXPECT_EQ(c.editor->ended, -1);
            EXPECT_EQ(c.set->name, L"Set");
            EXPECT_EQ(c.set->description, L"");
        } else {
            EXPECT_TRUE(c.app->messages.empty()) << k.name;
            EXPECT_EQ(c.editor->ended, 1) << k.name;
            EXPECT_EQ(c.set->name, k.name);
            EXPECT_EQ(c.set->description, L"note");
            EXPECT_EQ(c.set->active, 0);
        }
    }
}

// Answers map to results: 1 saves and ends with 1, 2 discards and ends with 0, and 3 keeps the
// editor open. Saving with an empty name goes through the OK checks, is refused and stays open.
TEST(AnnotationSetLogic, CancelAsksOnlyAfterAChange)
{
    struct cancel_case
    {
        const char* what;
        std::function<void(editor_case&)> change;
        int answer;
        int ended; // -1: stays open
        bool asked;
    };
    const auto comment = [](editor_case& c) { c.editor->texts[wnd_t::comment_edit] = L"new"; };
    const cancel_case cases[] = {
        {"nothing", [](editor_case&) {}, 1, 0, false},
        {"a comment, Save", comment, 1, 1, true},
        {"a comment, Don't save", comment, 2, 0, true},
        {"a comment, Cancel", comment, 3, -1, true},
        {"a move",
         [](editor_case& c) {
             // Two items are added and shown, then swapped in the model: the same items in a new
             // order count as a change.
             c.set->get_default_modality()->get_container(0)->add_item(annotation_line(L"A"));
             c.set->get_default_modality()->get_container(0)->add_item(annotation_line(L"B"));
             c.editor->show_modality(c.set->get_default_modality());
             auto& items = c.set->get_default_modality()->get_container(0)->get_items();
             std::swap(items[0], items[1]);
         },
         2, 0, true},
        {"Save with an empty name",
         [](editor_case& c) {
             c.editor->texts[wnd_t::comment_edit] = L"new";
             c.editor->texts[wnd_t::name_edit] = L"";
         },
         1, -1, true},
    };
    for (const cancel_case& k : cases) {
        // The list is empty, not null, so the empty-name refusal of OK applies in the last case.
        const annotation_set_wnd::item_list list;
        editor_case c(&list, false);
        // The snapshot was taken with one entry: only later changes count.
        c.set->reset_modalities();
        c.editor = std::make_shared<host>(c.app, c.set, &list);
        c.editor->on_init();
        c.app->answer = k.answer;
        k.change(c);
        c.editor->on_cancel();
        EXPECT_EQ(c.editor->ended, k.ended) << k.what;
        EXPECT_EQ(!c.app->messages.empty(), k.asked) << k.what;
        if (k.asked) {
            EXPECT_EQ(c.app->messages[0],
                      L"This set has been modified.\nDo you want to save the modifications?")
                << k.what;
            EXPECT_EQ(c.app->buttons[0], L"Save|Don't save|Cancel") << k.what;
        }
    }
    // Opening a set without entries adds the entry "Default"; the stored
    // form of a set without entries is that same single entry, so Cancel
    // finds nothing to save.
    editor_case empty(nullptr, false);
    empty.editor->on_init();
    empty.editor->on_cancel();
    EXPECT_EQ(empty.editor->ended, 0);
    EXPECT_TRUE(empty.app->messages.empty());
    // An active flag of 2 is written back as 1: a change.
    editor_case two(nullptr, false);
    two.set->reset_modalities();
    // An active value of 2 comes back from the editor as 1, which differs from the original and
    // triggers the question. The set holds 1 even after "Don't save", so the written-back value
    // reaches the set itself.
    two.set->active = 2;
    two.editor = std::make_shared<host>(two.app, two.set, nullptr);
    two.editor->on_init();
    two.app->answer = 2;
    two.editor->on_cancel();
    EXPECT_EQ(two.app->messages.size(), 1u);
    EXPECT_EQ(two.set->active, 1);
}

TEST(AnnotationSetLogic, ContentMenuDumpAndDispatch)
{
    editor_case c;
    // The add-mode menu has three top entries; the second and third open the database and others
    // sub-menus.
    const auto top = c.editor->build_content_menu(wnd_t::add_mode);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->get_item_count(), 3);
    EXPECT_EQ(top->get_item(0)->get_text(), L"Add DICOM Tag");
    EXPECT_EQ(top->get_item(0)->get_command_id(), 1234);
    EXPECT_EQ(top->get_item(1)->get_text(), L"Database");
    EXPECT_EQ(top->get_item(2)->get_text(), L"Others");
    const auto database = top->get_item(1)->get_sub_menu();
    const auto others = top->get_item(2)->get_sub_menu();
    ASSERT_NE(database, nullptr);
    ASSERT_NE(others, nullptr);
    ASSERT_EQ(database->get_item_count(), 47);
    std::vector<int> ids;
    for (int i = 0; i < database->get_item_count(); ++i) {
        const auto e = database->get_item(i);
        const int id = e->get_command_id();
        ids.push_back(id);
        // Entries 1800, 1900 and 2000 are group titles: they are disabled and, unlike every other
        // entry, not indented by three blanks.
        const bool title = id == 1800 || id == 1900 || id == 2000;
        EXPECT_EQ(e->get_enabled() != 0, !title) << id;
        EXPECT_EQ(e->get_text().rfind(L"   ", 0) == 0, !title) << id;
    }
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1914), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2012), 0);
    // The tails are not in numeric order, and ids 1914 and 2012 are left out, so the menu follows
    // a fixed list rather than a numeric range.
    const std::vector<int> study_tail(ids.begin() + 29, ids.begin() + 33);
    EXPECT_EQ(study_tail, (std::vector<int>{1913, 1915, 1917, 1916}));
    const std::vector<int> series_tail(ids.end() - 3, ids.end());
    EXPECT_EQ(series_tail, (std::vector<int>{2011, 2014, 2013}));
    // Four blanks appear here because the key's own text begins with one blank on top of the
    // three-blank indent.
    EXPECT_EQ(database->get_item(1)->get_text(), L"    ID"); // the key's own blank
    EXPECT_EQ(database->get_item(2)->get_text(), L"   Name");
    ASSERT_EQ(others->get_item_count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(others->get_item(i)->get_command_id(), 1400 + i);
    EXPECT_EQ(others->get_item(8)->get_text(), L"Mammo Marker");

    // Dispatch through the entries' own handler, in add mode.
    const auto line = c.add_selected(0);
    struct dispatch_case
    {
        std::shared_ptr<menu_item> entry;
        const wchar_t* added; // null: nothing
    };
    // Disabled titles, including one inside the numeric range, Mammo Marker and a sub-menu holder
    // with command 0 all add nothing. count tracks how many contents should exist after each call.
    const dispatch_case cases[] = {
        {database->get_item(23), L"DATABASE Study ID"}, // 1907
        {database->get_item(0), nullptr},               // the disabled title
        {database->get_item(16), nullptr},              // 1900, a title inside the range
        {others->get_item(4), L"Zoom"},
        {others->get_item(8), nullptr}, // Mammo Marker
        {top->get_item(0), L"[0010:0010] Patient's Name"},
        {top->get_item(1), nullptr}, // a sub-menu holder, number 0
    };
    std::size_t count = 0;
    for (const dispatch_case& k : cases) {
        // Each entry runs its own handler, which adds to the selected item in add mode and selects
        // the new content.
        k.entry->execute();
        if (k.added) {
            ++count;
            ASSERT_EQ(line->get_contents().size(), count) << k.entry->get_command_id();
            EXPECT_EQ(line->get_contents().back()->get_label(), k.added);
            EXPECT_EQ(c.editor->selected_content_widget.lock()->get_content(), line->get_contents().back());
        } else {
            EXPECT_EQ(line->get_contents().size(), count) << k.entry->get_command_id();
        }
    }
    // A closed editor ignores its menu.
    const auto entry = database->get_item(2);
    // Once the test drops its pointer to the editor, executing a menu entry must add nothing to
    // the line.
    c.editor.reset();
    entry->execute();
    EXPECT_EQ(line->get_contents().size(), count);
}

} // namespace
} // namespace vemi::testing
