// The delete confirmation: its message by kind and count, the flags read
// from the sources and the information rule.

#include "page_test_support.h"

#include "database/page/odatabase_page_type_delete_confirm_wnd.h"
#include "db/items/records.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace vemi::page_testing {
namespace {

using confirm = odatabase_page_type_delete_confirm_wnd;

// Test double of the confirm window. Every item call lands in a map or field, so a test can read
// back what on_init and on_permanent_clicked set. get_item_check answers `checked` for
// permanent_item and 0 for any other item, so a test sets the box's state by assigning `checked`
// before it simulates a click.
class items_confirm : public confirm
{
public:
    using confirm::confirm;
    void set_item_text(int item, const std::wstring& text) override { texts[item] = text; }
    void set_item_focus(int item) override { focus = item; }
    int get_item_check(int item) override { return item == permanent_item ? checked : 0; }
    void show_item(int item, bool show) override { shown[item] = show; }
    void set_text(const std::wstring& text) override { title = text; }
    // Keyed by item id. Reading an id that was never set through operator[] gives an empty string
    // or false, so a box that was never shown reads as hidden.
    std::map<int, std::wstring> texts;
    std::map<int, bool> shown;
    int focus = 0;
    int checked = 0;
    std::wstring title;
};

// A source that keeps its records in a database and may keep the files.
class keeping_node : public test_node
{
public:
    using test_node::test_node;
    // Answering 1 makes this a source that may delete while keeping the files. In information_rule
    // it is the only kind of source for which the permanent box is expected to show.
    int can_delete_keeping_files() override { return 1; }
};

// A source whose deletion only unlinks.
class unlinking_node : public test_node
{
public:
    using test_node::test_node;
    // Both queries answer 1, yet information_rule expects the same outcome as when no node is
    // found (INFO1, box hidden, permanent 0), so the unlink-only answer decides over the keeping
    // answer.
    int delete_unlinks_only() override { return 1; }
    int can_delete_keeping_files() override { return 1; }
};

// Gives the node a connection of its own, named like the node, and hangs it under the tree's root;
// that is what lets find_node_by_source_uid reach it from a record's source uid.
template <class Node>
std::shared_ptr<Node> add(page_application& app, const std::shared_ptr<node_type>& type, const std::wstring& name)
{
    auto conn = std::make_shared<named_connection>(app.shared_from_this(), name);
    auto n = std::make_shared<Node>(app.shared_from_this(), type, name, conn);
    n->set_parent(app.nodes->get_root(), 1);
    return n;
}

using record_list = confirm::record_list;

// The patients of the records made below (they own their children; a
// record knows its parent weakly).
record_list& kept_patients()
{
    // A function-local static: patients from every test pile up in it until the program ends and
    // nothing clears it, so each record built by records_of keeps a live root for as long as any
    // test needs it.
    static record_list kept;
    return kept;
}

// `count` records of `kind` under a patient of the source `uid`.
record_list records_of(int kind, int count, const std::wstring& uid)
{
    record_list out;
    // pair1_text on the patient carries the source uid that the confirm window is expected to
    // resolve from a record's root.
    auto patient = std::make_shared<db::patient_base>();
    patient->header().pair1_text = uid;
    kept_patients().push_back(patient);
    auto study = std::make_shared<db::study_base>();
    study->set_parent(patient);
    auto series = std::make_shared<db::series_base>();
    series->set_parent(study);
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<db::item_base<wchar_t>> r;
        // Kind 0 returns the one patient `count` times, kind 1 adds new studies under it, kind 2
        // adds new series under the single study, and any other kind adds images under the single
        // series. For example, records_of(2, 12, uid) yields 12 distinct series that share one
        // study and one patient carrying uid.
        switch (kind) {
        case 0: r = patient; break;
        case 1: r = std::make_shared<db::study_base>(); r->set_parent(patient); break;
        case 2: r = std::make_shared<db::series_base>(); r->set_parent(study); break;
        default: r = std::make_shared<db::image_base>(); r->set_parent(series); break;
        }
        out.push_back(r);
    }
    return out;
}

// Builds a fresh application and node type per test. `items` must be filled before open(), because
// the window is handed the list's address and the tests read its texts right after on_init.
struct confirm_sample
{
    std::shared_ptr<page_application> app = make_application();
    std::shared_ptr<test_node_type> type = std::make_shared<test_node_type>(app);
    record_list items;
    std::shared_ptr<items_confirm> w;
    void open()
    {
        w = std::make_shared<items_confirm>(app, &items);
        w->on_init();
    }
};

// One study on no known source gives the singular wording. message_text is then called directly:
// kind 2 with 12 gives "12 series" and "them", while kinds 7 and -1 both fall back to
// "item"/"items", so a kind outside 0 to 3 gets the generic noun.
TEST(delete_confirm, message_by_kind_and_count)
{
    confirm_sample s;
    s.items = records_of(1, 1, L"none");
    s.open();
    EXPECT_EQ(s.w->title, L"Delete Confirmation");
    EXPECT_EQ(s.w->texts[confirm::message_item],
              L"You are about to delete one study from the database.\nAre you sure that you want to delete it?");
    EXPECT_EQ(s.w->message_text(2, 12),
              L"You are about to delete 12 series from the database.\nAre you sure that you want to delete them?");
    EXPECT_EQ(s.w->message_text(7, 1),
              L"You are about to delete one item from the database.\nAre you sure that you want to delete it?");
    EXPECT_EQ(s.w->message_text(-1, 3),
              L"You are about to delete 3 items from the database.\nAre you sure that you want to delete them?");
    EXPECT_EQ(s.w->texts[confirm::delete_item], L"Delete");
    EXPECT_EQ(s.w->texts[confirm::cancel_item], L"Cancel");
    // Focus is expected on Cancel rather than Delete once on_init has run.
    EXPECT_EQ(s.w->focus, confirm::cancel_item);
}

// A plain test_node stands for a folder-like source. The window is expected to see the database
// source and the refusal to keep files once each, hide the box, show INFO3 and set permanent to 1.
TEST(delete_confirm, twelve_series_of_a_folder_like_source)
{
    confirm_sample s;
    const auto source = add<test_node>(*s.app, s.type, L"Folder");
    s.items = records_of(2, 12, source->get_source_uid());
    // These two ASSERTs guard the preconditions of the flag reading: the uid finds this very node,
    // and the first record's root is a patient (kind 0). The streamed path only labels a failure.
    ASSERT_EQ(s.app->nodes->find_node_by_source_uid(source->get_source_uid(), nullptr), source)
        << std::filesystem::path(source->get_source_uid()).string();
    ASSERT_EQ(s.items.front()->get_root_item()->kind(), 0);
    s.open();
    EXPECT_EQ(s.w->kind, 2);
    EXPECT_NE(s.w->texts[confirm::message_item].find(L"delete 12 series"), std::wstring::npos);
    EXPECT_EQ(s.w->database_source_seen, 1);
    EXPECT_EQ(s.w->keep_files_refused_seen, 1);
    EXPECT_FALSE(s.w->shown[confirm::permanent_item]);
    EXPECT_EQ(s.w->texts[confirm::info_item], s.app->table["DB_DELETE_CONFIRM_INFO3"]);
    EXPECT_EQ(s.w->permanent, 1);
}

// Each row names the source kind, an optional click, and the expected box visibility, info key and
// permanent value. The box shows only for a keeping source, and INFO3 with permanent 1 comes
// whenever files cannot be kept or the box ends checked.
TEST(delete_confirm, information_rule)
{
    struct row
    {
        const char* name;
        int source; // 0 none found, 1 folder-like, 2 keeping, 3 unlinking
        int check;  // the box's state after a click (-1 no click)
        bool box;
        const char* info;
        int permanent;
    };
    const row rows[] = {
        {"no node", 0, -1, false, "DB_DELETE_CONFIRM_INFO1", 0},
        {"unlinking", 3, -1, false, "DB_DELETE_CONFIRM_INFO1", 0},
        {"folder-like", 1, -1, false, "DB_DELETE_CONFIRM_INFO3", 1},
        {"keeping, unchecked", 2, -1, true, "DB_DELETE_CONFIRM_INFO2", 0},
        {"keeping, checked", 2, 1, true, "DB_DELETE_CONFIRM_INFO3", 1},
        {"keeping, checked and unchecked", 2, 0, true, "DB_DELETE_CONFIRM_INFO2", 0},
    };
    for (const row& r : rows) {
        // A fresh sample per row keeps nodes added for one row out of the next row's tree.
        confirm_sample s;
        // "nowhere" matches no node, which gives the row source 0. Every row uses two study
        // records.
        std::wstring uid = L"nowhere";
        if (r.source == 1)
            uid = add<test_node>(*s.app, s.type, L"F")->get_source_uid();
        else if (r.source == 2)
            uid = add<keeping_node>(*s.app, s.type, L"K")->get_source_uid();
        else if (r.source == 3)
            uid = add<unlinking_node>(*s.app, s.type, L"U")->get_source_uid();
        s.items = records_of(1, 2, uid);
        s.open();
        // A click test always clicks checked first and then with r.check. So "keeping, checked"
        // ends checked (INFO3, permanent 1), while "keeping, checked and unchecked" ends unchecked
        // (INFO2, permanent 0): the last click decides.
        if (r.check >= 0) {
            s.w->checked = 1;
            s.w->on_permanent_clicked();
            s.w->checked = r.check;
            s.w->on_permanent_clicked();
        }
        EXPECT_EQ(s.w->shown[confirm::permanent_item], r.box) << r.name;
        EXPECT_EQ(s.w->texts[confirm::info_item], s.app->table[r.info]) << r.name;
        EXPECT_EQ(s.w->permanent, r.permanent) << r.name;
    }
}

// The study carries the uid in its own header and has no patient above it. Both flags staying 0
// and INFO1 show that the source is read only through a patient root.
TEST(delete_confirm, records_without_a_patient_root_change_no_flag)
{
    confirm_sample s;
    const auto source = add<test_node>(*s.app, s.type, L"F");
    auto study = std::make_shared<db::study_base>();
    study->header().pair1_text = source->get_source_uid();
    s.items = {study};
    s.open();
    EXPECT_EQ(s.w->database_source_seen, 0);
    EXPECT_EQ(s.w->keep_files_refused_seen, 0);
    EXPECT_EQ(s.w->texts[confirm::info_item], s.app->table["DB_DELETE_CONFIRM_INFO1"]);
}

// Runs the real dialog made by create_delete_confirm_wnd under a 700 by 400 parent. It is expected
// to show the same title, message, info and hidden box as the test double for one study on a
// folder-like source.
TEST(delete_confirm, dialog_shows_the_texts_of_one_study_on_a_folder_like_source)
{
    confirm_sample s;
    const auto source = add<test_node>(*s.app, s.type, L"F");
    s.items = records_of(1, 1, source->get_source_uid());
    auto parent = std::make_shared<parent_wnd>(s.app, 1.0);
    ASSERT_TRUE(parent->open(700, 400));
    // The factory's result must be the _mfc variant; a failed cast gives null, and the ASSERT
    // stops the test before create_window.
    auto w = std::dynamic_pointer_cast<odatabase_page_type_delete_confirm_wnd_mfc>(
        create_delete_confirm_wnd(&s.items, s.app));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->create_window(parent));
    EXPECT_EQ(w->get_text(), L"Delete Confirmation");
    EXPECT_EQ(w->get_item_text(confirm::message_item),
              L"You are about to delete one study from the database.\nAre you sure that you want to delete it?");
    EXPECT_EQ(w->get_item_text(confirm::info_item), s.app->table["DB_DELETE_CONFIRM_INFO3"]);
    EXPECT_FALSE(w->is_item_shown(confirm::permanent_item));
    EXPECT_EQ(w->permanent, 1);
    EXPECT_EQ(w->database_source_seen, 1);
    // Events are pumped for 50 ms so the dialog paints before grab_client. The width check only
    // shows that a real client area was captured, and the PNG is saved in the build folder for
    // inspection.
    vemi::testing::pump_for(std::chrono::milliseconds(50));
    platform::bitmap shot = w->get_dialog()->grab_client();
    EXPECT_GT(shot.width(), 300);
    shot.save(std::filesystem::path(VEMI_BINARY_DIR) / "delete_confirmation.png", platform::image_file_type::png);
    // The dialog is destroyed before its parent.
    w->destroy_window();
    parent->destroy_window();
}

} // namespace
} // namespace vemi::page_testing
