// The hanging protocol editor's logic over a control host of maps: what it
// shows, what it writes back at OK and Cancel, when it asks, and how the
// criteria and layouts change on the item.

#include "hp_editor_fakes.h"

#include "preferences/hanging_protocols/hanging_protocol_criteria_selection_wnd.h"

#include <gtest/gtest.h>

namespace vemi::testing {
namespace {

using protocol_wnd = hanging_protocol_wnd;

// Fixture around a protocol named CT. open makes the editor host over the item and runs on_init,
// which shows the item. The helpers read back criteria keys and layout names in the item's order.
struct protocol_editor
{
    std::shared_ptr<hp_application> app = make_hp_application();
    std::shared_ptr<db::hanging_protocol_base<wchar_t>> item = new_protocol(L"CT");
    std::shared_ptr<fake_protocol_host> editor;

    void open(int site_flag = 0)
    {
        editor = std::make_shared<fake_protocol_host>(app, item, site_flag);
        editor->on_init();
    }
    std::vector<std::wstring> criteria_keys() const
    {
        std::vector<std::wstring> out;
        for (const auto& c : item->get_criteria())
            out.push_back(c->name);
        return out;
    }
    std::vector<std::wstring> layout_names() const
    {
        std::vector<std::wstring> out;
        for (const auto& l : item->get_layouts())
            out.push_back(l->get_name());
        return out;
    }
    // Each layout is created and then added, so the names are appended in the order given.
    void add_layouts(std::initializer_list<const wchar_t*> names)
    {
        for (const wchar_t* n : names)
            item->add_layout(item->create_layout(n));
    }
};

// Criteria mode 0 is OR, so its button is checked and AND cleared. on_init refreshes each list
// once.
TEST(HpProtocolEditor, ShowsTheItemAndItsOperator)
{
    protocol_editor t;
    t.item->name = L"Chest";
    t.item->description = L"Two views";
    t.item->active = 0;
    t.item->set_criteria_mode(0);
    t.open();
    auto& c = t.editor->c;
    EXPECT_EQ(c.texts[protocol_wnd::name_code], L"Chest");
    EXPECT_EQ(c.texts[protocol_wnd::description_code], L"Two views");
    EXPECT_EQ(c.states[protocol_wnd::active_code], 0);
    EXPECT_EQ(c.states[protocol_wnd::and_code], 0);
    EXPECT_EQ(c.states[protocol_wnd::or_code], 1);
    EXPECT_EQ(c.texts[protocol_wnd::and_code], L"AND");
    EXPECT_EQ(t.editor->criteria_refreshes, 1);
    EXPECT_EQ(t.editor->layout_refreshes, 1);
}

// Cancel compares the item's bytes with the copy taken at construction.
TEST(HpProtocolEditor, CancelAsksOnlyWhenTheItemChanged)
{
    struct row
    {
        const char* what;
        int stored_active;
        std::function<void(protocol_editor&)> touch;
        bool asks;
    };
    const row rows[] = {
        {"untouched", 1, [](protocol_editor&) {}, false},
        // A stored active flag of 2 shows as checked and is written back as
        // 1: the bytes differ although the user changed nothing.
        {"active stored as 2", 2, [](protocol_editor&) {}, true},
        {"name typed", 1, [](protocol_editor& t) { t.editor->c.texts[protocol_wnd::name_code] = L"New"; }, true},
        {"operator switched", 1,
         [](protocol_editor& t) {
             t.editor->c.states[protocol_wnd::or_code] = 1;
             t.editor->on_operator_clicked(true);
         },
         true},
    };
    // Answer 2 means Don't save, so every row ends with 0. asks tells whether the question was
    // put, and when it was, its buttons are Save and Don't save.
    for (const row& r : rows) {
        protocol_editor t;
        t.item->active = r.stored_active;
        t.open();
        r.touch(t);
        t.app->answer = 2; // "Don't save"
        t.editor->on_cancel();
        EXPECT_EQ(t.app->messages.size(), r.asks ? 1u : 0u) << r.what;
        EXPECT_EQ(t.editor->c.ended, 0) << r.what;
        if (r.asks) {
            EXPECT_EQ(t.app->buttons.front(), L"Save|Don't save") << r.what;
        }
    }
}

// The same edits are made in three editors, which then end by OK, by Save in the Cancel question
// (answer 1) and by Cancel in that question (answer 3). The first two store the same fields, and
// their items write identical bytes; the third stays open with ended at -1.
TEST(HpProtocolEditor, SaveInTheCancelQuestionStoresLikeOk)
{
    const auto edit = [](protocol_editor& t) {
        t.editor->c.texts[protocol_wnd::name_code] = L"Renamed";
        t.editor->c.texts[protocol_wnd::description_code] = L"Desc";
        t.editor->c.states[protocol_wnd::active_code] = 0;
        t.editor->c.states[protocol_wnd::or_code] = 1;
        t.editor->on_operator_clicked(true);
    };
    protocol_editor by_ok, by_save, kept_open;
    for (protocol_editor* t : {&by_ok, &by_save, &kept_open}) {
        t->open();
        edit(*t);
    }
    by_ok.editor->on_ok();
    by_save.app->answer = 1;
    by_save.editor->on_cancel();
    kept_open.app->answer = 3;
    kept_open.editor->on_cancel();

    EXPECT_EQ(by_ok.editor->c.ended, 1);
    EXPECT_EQ(by_save.editor->c.ended, 1);
    EXPECT_EQ(kept_open.editor->c.ended, -1) << "Cancel in the question keeps the editor open";
    for (protocol_editor* t : {&by_ok, &by_save}) {
        EXPECT_EQ(t->item->name, L"Renamed");
        EXPECT_EQ(t->item->description, L"Desc");
        EXPECT_EQ(t->item->active, 0);
        EXPECT_EQ(t->item->get_criteria_mode(), 0);
    }
    const auto bytes = [](protocol_editor& t) {
        // Each item is written to a blob, so the two can be compared byte for byte.
        auto b = core::blob::create(0, 8192);
        t.item->write(*b, -1);
        return b;
    };
    EXPECT_FALSE(bytes(by_ok)->differs(bytes(by_save)));
}

// AND and OR are one radio pair: a click on the checked one keeps it, so
// an operator is always chosen and OK stores what the user sees.
TEST(HpProtocolEditor, AndAndOrStayOneRadioPair)
{
    struct row
    {
        int stored_mode;
        bool click_or;
        int stored_after_ok;
    };
    // Mode 1 is AND. Stored AND with AND clicked, and so toggled off, stays AND. Stored AND with
    // OR clicked becomes OR. Stored OR with OR clicked stays OR. Stored OR with AND clicked
    // becomes AND.
    for (const row r : {row{1, false, 1}, row{1, true, 0}, row{0, true, 0}, row{0, false, 1}}) {
        protocol_editor t;
        t.item->set_criteria_mode(r.stored_mode);
        t.open();
        auto& s = t.editor->c.states;
        // The owner-drawn control toggles itself before the command.
        const int clicked = r.click_or ? protocol_wnd::or_code : protocol_wnd::and_code;
        s[clicked] = s[clicked] ? 0 : 1;
        t.editor->on_operator_clicked(r.click_or);
        // Whatever was clicked, exactly one of the pair is checked after the handler.
        EXPECT_EQ(s[protocol_wnd::and_code] + s[protocol_wnd::or_code], 1);
        t.editor->on_ok();
        EXPECT_EQ(t.item->get_criteria_mode(), r.stored_after_ok) << r.stored_mode << r.click_or;
    }
}

// Each pick is a result and its keys. The two confirmed picks add MODALITY, STUDYDESC and MODALITY
// again, and the third, with result 0, adds nothing. Every add opens the selection in mode 2. Only
// confirmed adds refresh the grid, so with on_init the count is 3. New criteria have op 0 and an
// empty value.
TEST(HpProtocolEditor, CriteriaAddedInOrderRepeatsAllowedAndLabelledByTheGridKeys)
{
    protocol_editor t;
    t.app->picks = {{1, {L"MODALITY", L"STUDYDESC"}}, {1, {L"MODALITY"}}, {0, {L"BODYPART"}}};
    t.open();
    t.editor->add_criteria();
    t.editor->add_criteria();
    t.editor->add_criteria(); // cancelled
    EXPECT_EQ(t.app->selection_modes, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(t.criteria_keys(), (std::vector<std::wstring>{L"MODALITY", L"STUDYDESC", L"MODALITY"}));
    EXPECT_EQ(t.editor->criteria_refreshes, 3);
    EXPECT_EQ(t.editor->criterion_label(0), L"Modality");
    EXPECT_EQ(t.editor->criterion_label(1), L"Study Description");
    EXPECT_EQ(t.editor->criterion_label(2), L"Modality");
    for (const auto& c : t.item->get_criteria()) {
        EXPECT_EQ(c->op, 0);
        EXPECT_TRUE(c->value.empty());
    }
    t.editor->set_criterion_value(2, L" ct ");
    // Index 7 lies past the three criteria and is ignored, and a stored value keeps its spaces.
    t.editor->set_criterion_value(7, L"ignored");
    EXPECT_EQ(t.editor->criterion_value(2), L" ct ");
}

// PATIENTAGE gets no label from the editor, so the label is empty while the value still shows.
TEST(HpProtocolEditor, CriterionOfAnUnknownKeyShowsNoLabelButItsValue)
{
    protocol_editor t;
    t.item->add_criterion(db::hp_criteria_base<wchar_t>::create(L"PATIENTAGE", L"42"));
    t.open();
    EXPECT_EQ(t.editor->criterion_label(0), L"");
    EXPECT_EQ(t.editor->criterion_value(0), L"42");
}

// Selected indexes may come in any order, and those outside 0..4, like 9 and -1, are skipped.
// Removing 0, 2 and 3 of A to E leaves B and E; with none selected all five stay.
TEST(HpProtocolEditor, RemovingSelectedCriteriaKeepsTheOthersInOrder)
{
    struct row
    {
        std::vector<int> selected;
        std::vector<std::wstring> left;
    };
    const row rows[] = {
        {{0, 2, 3}, {L"B", L"E"}},
        {{3, 0, 2}, {L"B", L"E"}},
        {{4, 9, -1}, {L"A", L"B", L"C", L"D"}},
        {{}, {L"A", L"B", L"C", L"D", L"E"}},
    };
    for (const row& r : rows) {
        protocol_editor t;
        for (const wchar_t* v : {L"A", L"B", L"C", L"D", L"E"})
            t.item->add_criterion(db::hp_criteria_base<wchar_t>::create(L"MODALITY", v));
        t.open();
        t.editor->selected_criteria = r.selected;
        t.editor->remove_criteria();
        std::vector<std::wstring> values;
        for (const auto& c : t.item->get_criteria())
            values.push_back(c->value);
        EXPECT_EQ(values, r.left);
    }
}

// move_layout(gap, current) moves row current into a gap, numbered 0 before the first row up to 3
// after the last. A gap right before or after the row itself, such as 0 or 1 for row 0, leaves the
// order. Row 0 into gap 3 gives B C A, and row 2 into gap 0 gives C A B.
TEST(HpProtocolEditor, DroppingALayoutRowMovesItToTheGap)
{
    struct row
    {
        int current;
        int gap;
        std::vector<std::wstring> order;
    };
    const row rows[] = {
        {0, 0, {L"A", L"B", L"C"}}, {0, 1, {L"A", L"B", L"C"}}, {0, 3, {L"B", L"C", L"A"}},
        {0, 2, {L"B", L"A", L"C"}}, {2, 0, {L"C", L"A", L"B"}}, {2, 2, {L"A", L"B", L"C"}},
        {1, 3, {L"A", L"C", L"B"}}, {1, 0, {L"B", L"A", L"C"}}, {2, 3, {L"A", L"B", L"C"}},
    };
    for (const row& r : rows) {
        protocol_editor t;
        t.add_layouts({L"A", L"B", L"C"});
        t.open();
        t.editor->move_layout(r.gap, r.current);
        EXPECT_EQ(t.layout_names(), r.order) << "row " << r.current << " at gap " << r.gap;
    }
}

// While the layout editor returns 0, neither an added nor an edited layout reaches the item. Once
// it returns 1, an add appends the new layout and makes it current, and an edit is copied back
// into the existing object. layout_runs records source and layout for all four runs: the add has
// no source, and the edit of row 1 gets a clone, not the stored layout.
TEST(HpProtocolEditor, LayoutEditorsChangeTheItemOnlyWhenConfirmed)
{
    protocol_editor t;
    t.add_layouts({L"A", L"B"});
    t.open();

    t.editor->layout_editor = [](const auto&, const auto& layout) {
        layout->set_name(L"Dropped");
        return 0;
    };
    t.editor->add_layout_entry();
    t.editor->current_layout = 1;
    t.editor->edit_layout();
    EXPECT_EQ(t.layout_names(), (std::vector<std::wstring>{L"A", L"B"})) << "cancelled editors leave all";

    t.editor->layout_editor = [](const auto& source, const auto& layout) {
        layout->set_name(source ? L"B2" : L"New");
        return 1;
    };
    t.editor->add_layout_entry();
    EXPECT_EQ(t.editor->current_layout, 2) << "the added layout becomes current";
    t.editor->current_layout = 1;
    const auto kept = t.item->get_layouts()[1];
    t.editor->edit_layout();
    EXPECT_EQ(t.layout_names(), (std::vector<std::wstring>{L"A", L"B2", L"New"}));
    EXPECT_EQ(t.item->get_layouts()[1], kept) << "the edited clone is copied back into the same layout";
    ASSERT_EQ(t.editor->layout_runs.size(), 4u);
    EXPECT_FALSE(t.editor->layout_runs[0].first) << "a new layout has no source";
    EXPECT_TRUE(t.editor->layout_runs[1].first);
    EXPECT_NE(t.editor->layout_runs[1].second, t.item->get_layouts()[1]) << "an existing layout is edited as a clone";

    // Removing row 0 drops A. With current_layout at -1, both removal and edit leave the list
    // alone.
    t.editor->current_layout = 0;
    t.editor->remove_layout_entry();
    t.editor->current_layout = -1;
    t.editor->remove_layout_entry();
    t.editor->edit_layout();
    EXPECT_EQ(t.layout_names(), (std::vector<std::wstring>{L"B2", L"New"}));
}

// With no item, no selection opens and no layout editor runs; Cancel ends with 0 and OK with 1.
TEST(HpProtocolEditor, WithoutAnItemEveryHandlerDoesNothing)
{
    auto app = make_hp_application();
    auto editor = std::make_shared<fake_protocol_host>(app, nullptr, 0);
    editor->on_init();
    editor->add_criteria();
    editor->remove_criteria();
    editor->add_layout_entry();
    editor->edit_layout();
    editor->move_layout(0, 1);
    editor->on_cancel();
    EXPECT_EQ(editor->c.ended, 0);
    editor->on_ok();
    EXPECT_EQ(editor->c.ended, 1);
    EXPECT_TRUE(app->selection_modes.empty());
    EXPECT_TRUE(editor->layout_runs.empty());
}

// The criteria selection: rows by mode, result in row order.
class fake_selection_host final : public hanging_protocol_criteria_selection_wnd
{
public:
    using hanging_protocol_criteria_selection_wnd::hanging_protocol_criteria_selection_wnd;
    // Texts set by control code; in the test below 0 receives the caption and 1 the OK label.
    std::map<int, std::wstring> texts;
    std::vector<int> rows;
    int ended = -1;
    void set_control_text(int code, const std::wstring& text) override { texts[code] = text; }
    // Hands back whatever rows the test put in rows.
    void get_selected_rows(std::vector<int>& out) override { out = rows; }
    void end_modal(int result) override { ended = result; }
};

// Mode 1 offers the four series rows with Series Criteria, mode 2 all seven rows with Protocol
// Criteria, and mode 0 the same seven with Study Criteria. Keys come back for the selected rows,
// and rows outside the list, such as 4 and -1 in mode 1, are skipped. Mode 5 has no rows and an
// empty caption, and selecting its row 0 gives no key.
TEST(HpCriteriaSelection, RowsCaptionAndResultByMode)
{
    struct row
    {
        int mode;
        std::vector<std::wstring> labels;
        std::wstring caption;
        std::vector<int> selected;
        std::vector<std::wstring> keys;
    };
    const row rows[] = {
        {1, {L"Modality", L"Body Part", L"Series Description", L"Series Number"}, L"Series Criteria", {2, 3},
         {L"SERIESDESC", L"SERIESNUM"}},
        {2,
         {L"Modality", L"Body Part", L"Accession Number", L"Study ID", L"Study Description", L"Series Description",
          L"Series Number"},
         L"Protocol Criteria",
         {0, 3, 5},
         {L"MODALITY", L"STUDYID", L"SERIESDESC"}},
        {0,
         {L"Modality", L"Body Part", L"Accession Number", L"Study ID", L"Study Description", L"Series Description",
          L"Series Number"},
         L"Study Criteria",
         {},
         {}},
        {1, {L"Modality", L"Body Part", L"Series Description", L"Series Number"}, L"Series Criteria", {1, 4, -1},
         {L"BODYPART"}},
        {5, {}, L"", {0}, {}},
    };
    auto app = make_hp_application();
    for (const row& r : rows) {
        auto w = std::make_shared<fake_selection_host>(app, r.mode);
        w->on_init();
        std::vector<std::wstring> labels;
        for (int i = 0; i < w->row_count(); ++i)
            labels.push_back(w->get_row_label(i));
        EXPECT_EQ(labels, r.labels) << "mode " << r.mode;
        // A label asked for one past the last row is empty.
        EXPECT_EQ(w->get_row_label(w->row_count()), L"");
        EXPECT_EQ(w->texts[0], r.caption) << "mode " << r.mode;
        EXPECT_EQ(w->texts[1], L"OK");
        w->rows = r.selected;
        w->on_ok();
        EXPECT_EQ(w->ended, 1);
        EXPECT_EQ(w->get_selected_keys(), r.keys) << "mode " << r.mode;
    }
}

} // namespace
} // namespace vemi::testing
