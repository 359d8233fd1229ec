/*
 * Tests the menu tree: how command ids are assigned, lookups by id, command and shortcut,
 * inserting and removing items, how execute callbacks find their handler, conversion into a
 * platform menu, and deep cloning. Trees are built with build() from flat depth-first entry lists
 * and checked with commands_of(), which flattens them back into "id=command" texts. The conversion
 * test swaps in a printing native_menu and a factory that can fail on request, so the printed text
 * shows which popups were made and nested. Callback tests write into the file-level g_log, which
 * each block clears before it runs.
 */
#include "core/menu/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemi::test {
namespace {

// Builds a tree from a compact description: each entry is (id, command id,
// separator flag, depth) in depth-first order; an entry followed by a deeper
// one holds a sub-menu.
struct entry
{
    // Becomes both the item's id and its text in build().
    const wchar_t* id;
    // Zero means no explicit command; the allocation tests expect such items to be given one.
    int command_id;
    // Non-zero marks a separator and is passed unchanged to add_item.
    int separator;
    // Zero is a root item; each step deeper is one level of sub-menu.
    int depth;
};

// Keeps the chain of open menus in a stack indexed by depth: stack[d] is the menu that takes
// entries of depth d. For {h,0},{c,1},{z,0}: h sees a deeper next entry, so it gets a sub-menu
// that is pushed as stack[1]; c lands in it; z resizes the stack back to one and lands in root.
std::shared_ptr<menu> build(const std::vector<entry>& entries)
{
    auto root = create_menu(nullptr, L"ROOT", L"root");
    // The root always sits at depth 0, so the stack is never empty when an item is added.
    std::vector<std::shared_ptr<menu>> stack{root};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const entry& e = entries[i];
        // Shrinking to depth+1 closes every sub-menu deeper than this entry before it is placed.
        stack.resize(static_cast<std::size_t>(e.depth) + 1);
        // Only the look-ahead decides whether an entry holds a sub-menu, so the last entry, or one
        // followed by an equal or shallower entry, is always a plain item.
        const bool holder = i + 1 < entries.size() && entries[i + 1].depth > e.depth;
        std::shared_ptr<menu> sub = holder ? create_menu(nullptr, e.id, e.id) : nullptr;
        stack.back()->add_item(e.id, e.id, e.command_id, e.separator, sub);
        // The sub-menu is pushed after its holder has been added, so the entries that follow at
        // depth+1 go into it.
        if (sub)
            stack.push_back(sub);
    }
    return root;
}

// The ids of the whole tree, depth first, as "id=command" texts.
std::vector<std::wstring> commands_of(const menu& m)
{
    // Each item comes before everything in its sub-menu, matching the order build() reads entries
    // in.
    std::vector<std::wstring> out;
    for (int i = 0; i < m.get_item_count(); ++i) {
        auto item = m.get_item(i);
        out.push_back(item->get_id() + L"=" + std::to_wstring(item->get_command_id()));
        if (auto sub = item->get_sub_menu()) {
            auto below = commands_of(*sub);
            out.insert(out.end(), below.begin(), below.end());
        }
    }
    return out;
}

// Each case runs assign_command_ids on a fresh tree. The expected texts show that free ids are
// handed out from 1234 upward in depth-first order, taking the lowest unused value, so a gap left
// by explicit ids is filled before going past them.
TEST(menu, command_id_allocation)
{
    struct allocation_case
    {
        const char* what;
        std::vector<entry> tree;
        std::vector<std::wstring> expected;
    };
    // In the gap case, 1234 and 1236 are taken, so c gets 1235 and d gets 1237. In the duplicate
    // case, both 1234s stay and c gets 1235. Separators and holders (s and h in the first case)
    // are numbered like any other item.
    const allocation_case cases[] = {
        {"only 1234 explicit: the others follow in depth-first order",
         {{L"a", 1234, 0, 0}, {L"b", 0, 0, 0}, {L"s", 0, 1, 0}, {L"h", 0, 0, 0}, {L"c", 0, 0, 1}},
         {L"a=1234", L"b=1235", L"s=1236", L"h=1237", L"c=1238"}},
        {"gaps are filled first",
         {{L"a", 1234, 0, 0}, {L"b", 1236, 0, 0}, {L"c", 0, 0, 0}, {L"d", 0, 0, 0}},
         {L"a=1234", L"b=1236", L"c=1235", L"d=1237"}},
        {"explicit duplicates stay",
         {{L"a", 1234, 0, 0}, {L"b", 1234, 0, 0}, {L"c", 0, 0, 0}},
         {L"a=1234", L"b=1234", L"c=1235"}},
        {"nothing to do", {{L"a", 7, 0, 0}}, {L"a=7"}},
    };
    for (const auto& c : cases) {
        // Names the failing case in gtest's output, since every case runs inside one test.
        SCOPED_TRACE(c.what);
        auto root = build(c.tree);
        root->assign_command_ids();
        EXPECT_EQ(commands_of(*root), c.expected);
    }
}

// Running assign_command_ids on a sub-menu numbers only the items inside it, but it avoids ids
// used anywhere in the tree: z's 1234 sits in the root, after the sub-menu, and b already has
// 1235, so c gets 1236. The root's a and h keep 0.
TEST(menu, sub_menu_ids_are_free_in_the_whole_tree)
{
    auto root = build({{L"a", 0, 0, 0}, {L"h", 0, 0, 0}, {L"b", 1235, 0, 1}, {L"c", 0, 0, 1},
                       {L"z", 1234, 0, 0}});
    root->find_item(L"h")->get_sub_menu()->assign_command_ids();
    EXPECT_EQ(commands_of(*root),
              (std::vector<std::wstring>{L"a=0", L"h=0", L"b=1235", L"c=1236", L"z=1234"}));
}

TEST(menu, searches)
{
    // X holds a sub-menu that has an item X too; S is a separator and H a
    // holder, both with command 50; the only plain item with 50 is deep.
    auto root = build({{L"X", 0, 0, 0},
                       {L"X", 0, 0, 1},
                       {L"S", 50, 1, 0},
                       {L"H", 50, 0, 0},
                       {L"deep", 50, 0, 1},
                       {L"k", 60, 0, 0}});
    // The first root item is the X holder; its sub-menu contains the second X.
    auto holder_x = root->get_item(0);
    EXPECT_EQ(root->find_item(L"X"), holder_x) << "the holder before its sub-menu";
    EXPECT_EQ(root->find_item(L"x"), nullptr) << "ids compare exactly";
    EXPECT_EQ(root->find_item(L"deep")->get_id(), L"deep");

    // S and H both carry 50 but are passed over, so the search continues depth first into H's
    // sub-menu and finds deep.
    auto by_command = root->find_item_by_command(50);
    ASSERT_TRUE(by_command);
    EXPECT_EQ(by_command->get_id(), L"deep") << "never a separator or a holder";
    EXPECT_EQ(root->find_item_by_command(99), nullptr);

    // deep, H and k get the same key with different second arguments. The lookup below is expected
    // to return deep, so k's value of 4 and the holder H do not match.
    root->find_item(L"deep")->set_shortcut(0x4F, 2);
    root->find_item(L"H")->set_shortcut(0x4F, 0); // a holder is no candidate
    root->find_item(L"k")->set_shortcut(0x4F, 4);
    EXPECT_EQ(root->find_item_by_shortcut(0, 0x4F)->get_id(), L"deep");
    EXPECT_EQ(root->find_item_by_shortcut(0, 0x50), nullptr);
}

// Each case inserts an item that holds a sub-menu into a fresh menu a,b. An index of -1, or one at
// or past the count (2 or 7), appends at the end. Indices 0 and 1 put the item before a or between
// a and b.
TEST(menu, insertion_positions)
{
    struct insert_case
    {
        int index;
        const wchar_t* expected; // ids in order
    };
    constexpr insert_case cases[] = {{-1, L"abn"}, {2, L"abn"}, {7, L"abn"}, {0, L"nab"}, {1, L"anb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto m = create_menu(nullptr, L"M", L"");
        m->add_item(L"a", L"", 0, 0, nullptr);
        m->add_item(L"b", L"", 0, 0, nullptr);
        auto sub = create_menu(nullptr, L"SUB", L"");
        auto n = create_menu_item(L"n", L"", 0, 0, sub);
        // insert_item is expected to set the parent of both the inserted item and its sub-menu to
        // m.
        m->insert_item(n, c.index);
        std::wstring ids;
        for (int i = 0; i < m->get_item_count(); ++i)
            ids += m->get_item(i)->get_id();
        EXPECT_EQ(ids, c.expected);
        EXPECT_EQ(n->get_parent(), m);
        EXPECT_EQ(sub->get_parent(), m) << "a sub-menu's parent is its holder's menu";
    }
}

TEST(menu, removal_and_lookup_by_index)
{
    auto m = build({{L"a", 0, 0, 0}, {L"b", 0, 0, 0}, {L"c", 0, 0, 0}});
    auto b = m->get_item(1);
    // Has the same id as b but is a different object, so lookups and removal by item must ignore
    // it.
    auto stranger = create_menu_item(L"b", L"", 0, 0, nullptr);
    EXPECT_EQ(m->get_item_index(stranger), -1) << "identity, not id";
    m->remove_item(stranger);
    // An index below zero or at the count removes nothing; the count check below confirms all
    // three items are still there.
    m->remove_item_at(-1);
    m->remove_item_at(3);
    EXPECT_EQ(m->get_item_count(), 3);
    m->remove_item(b);
    EXPECT_EQ(m->get_item_count(), 2);
    // After removal the item still reports m as its parent, so a parent link alone does not prove
    // that an item is still in the menu.
    EXPECT_EQ(b->get_parent(), m) << "removal leaves the parent reference";
    // With two items left, index 2 is out of range and the lookup returns null instead of failing.
    EXPECT_EQ(m->get_item(2), nullptr);
    m->remove_all_items();
    EXPECT_EQ(m->get_item_count(), 0);
}

// Callbacks log "<item id>@<user object's text>" into the log they find.
std::string g_log;

// Narrows the wide id one character at a time, which keeps ASCII ids intact. A null user object is
// logged as "none", so the test can tell an empty one from a present one.
void log_call(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& user)
{
    const std::wstring id = item->get_id();
    g_log += std::string(id.begin(), id.end()) + "@" +
             (user ? *std::static_pointer_cast<std::string>(user) : std::string("none")) + " ";
}

// Used as an update callback: before conversion it enables every item it is called for.
void enable_all(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>&)
{
    item->set_enabled(1);
}

// The tree is root{top, h{mid, h2{leaf}}}. An item with its own callback runs it with its own user
// object. Otherwise the nearest enclosing menu that has a callback handles it, using that menu's
// user object. leaf's own menu (under h2) has none, so leaf goes to mid_menu.
TEST(menu, callbacks_bubble_to_the_nearest_menu)
{
    auto root = build({{L"top", 0, 0, 0}, {L"h", 0, 0, 0}, {L"mid", 0, 0, 1}, {L"h2", 0, 0, 1},
                       {L"leaf", 0, 0, 2}});
    auto root_user = std::make_shared<std::string>("root");
    auto mid_user = std::make_shared<std::string>("mid");
    auto own_user = std::make_shared<std::string>("own");
    root->set_execute_callback(&log_call);
    root->set_user_object(root_user);
    auto mid_menu = root->find_item(L"h")->get_sub_menu();
    mid_menu->set_execute_callback(&log_call);
    mid_menu->set_user_object(mid_user);
    auto top = root->find_item(L"top");
    top->set_execute_callback(&log_call);
    top->set_user_object(own_user);

    g_log.clear();
    for (const wchar_t* id : {L"top", L"mid", L"leaf"})
        root->find_item(id)->execute();
    // top uses its own callback; mid and leaf both reach mid_menu and log "mid".
    EXPECT_EQ(g_log, "top@own mid@mid leaf@mid ");

    g_log.clear();
    mid_menu->set_execute_callback(nullptr);
    // With mid_menu's callback cleared, the search goes up to the root and logs the root's user
    // object.
    root->find_item(L"leaf")->execute();
    EXPECT_EQ(g_log, "leaf@root ");

    g_log.clear();
    root->set_execute_callback(nullptr);
    root->find_item(L"leaf")->execute();
    EXPECT_EQ(g_log, "") << "no callback up to the root";

    // An expired user object reaches the callback as empty.
    root->set_execute_callback(&log_call);
    // The menu keeps the user object only weakly, so dropping the last strong pointer here leaves
    // the callback an empty pointer.
    root_user.reset();
    g_log.clear();
    root->find_item(L"leaf")->execute();
    EXPECT_EQ(g_log, "leaf@none ");
}

// A platform menu that prints what it was given.
class printing_menu : public native_menu
{
public:
    // The text after the tab is the shortcut the menu formats into the label, such as "Ctrl+O" or
    // " F5" in the expected output below.
    void append_string(int command_id, const std::wstring& label, bool checked,
                       bool grayed) override
    {
        text += L"[" + std::to_wstring(command_id) + L" " + label + (checked ? L" checked" : L"") +
                (grayed ? L" grayed" : L"") + L"]";
    }
    void append_separator() override { text += L"[-]"; }
    void append_popup(std::unique_ptr<native_menu> popup, const std::wstring& caption) override
    {
        // The cast is valid only because every popup here comes from printing_factory or
        // second_fails, and both make printing_menu objects only.
        auto* p = static_cast<printing_menu*>(popup.get());
        // Nests the child's text in braces, so the printed result shows the shape of the tree.
        text += L"[" + caption + L" data " + std::to_wstring(p->data) + L" {" + p->text + L"}]";
    }
    // Stored and printed with each popup; every popup in this test prints 0.
    void set_menu_data(int d) override { data = d; }
    std::wstring text;
    int data = 0;
};

class printing_factory : public native_menu_factory
{
public:
    std::unique_ptr<native_menu> create_menu() override
    {
        // Post-decrement: with failures_left at 1, the first call returns null and later calls
        // succeed. The counter keeps going down below zero, which does not change the answer.
        if (failures_left-- > 0)
            return nullptr;
        return std::make_unique<printing_menu>();
    }
    int failures_left = 0;
};

std::wstring print(const std::unique_ptr<native_menu>& m)
{
    // Prints "null" when the conversion returned nothing, so a failure shows up as text in the
    // same comparison.
    return m ? static_cast<printing_menu*>(m.get())->text : L"null";
}

// Converts root{open (checked, shortcut), separator, more{reload, plain}}. Only the sub-menu has
// an update callback, which enables its items; open is never enabled and so prints grayed.
TEST(menu, conversion_to_a_platform_menu)
{
    auto root = create_menu(nullptr, L"ROOT", L"root");
    auto open = root->add_item(L"open", L"Open", 0, 0, nullptr);
    open->set_shortcut(0x4F, 2);
    open->set_check(1);
    root->add_item(L"sep", L"", 0, 1, nullptr);
    auto sub = create_menu(nullptr, L"SUB", L"");
    auto holder = root->add_item(L"more", L"More", 0, 0, sub);
    auto f5 = sub->add_item(L"reload", L"Reload", 0, 0, nullptr);
    f5->set_shortcut(0x74, 0);
    sub->add_item(L"plain", L"Plain", 0, 0, nullptr);
    // Items no update callback enables show grayed: enabling in the sub-menu's
    // update callback covers everything below it.
    sub->set_update_callback(&enable_all);

    printing_factory factory;
    // Converting a root wraps its items in one outer popup with an empty caption, which is where
    // the leading "[ data 0 {" comes from.
    const auto converted = root->create_win32_menu(factory);
    EXPECT_EQ(print(converted),
              L"[ data 0 {"
              L"[0 Open\tCtrl+O checked grayed][-]"
              L"[More data 0 {[1234 Reload\t F5][1235 Plain]}]"
              L"}]")
        << "a root comes back wrapped; the items below the sub-menu got ids, the root's own "
           "items (the holder too) did not";
    // Conversion gives ids only to the items below the sub-menu: reload and plain print 1234 and
    // 1235, while the holder and open keep 0.
    EXPECT_EQ(holder->get_command_id(), 0);

    // The sub-menu's items already have 1234 and 1235 from the first conversion, and converting it
    // alone prints them without an outer wrapper.
    const auto sub_alone = sub->create_win32_menu(factory);
    EXPECT_EQ(print(sub_alone), L"[1234 Reload\t F5][1235 Plain]") << "a sub-menu comes unwrapped";

    // The first menu the factory is asked for fails, and the whole conversion returns null.
    factory.failures_left = 1;
    EXPECT_EQ(print(root->create_win32_menu(factory)), L"null");
    auto lone = create_menu(nullptr, L"L", L"");
    // Enabled by hand because lone has no update callback, so X prints without "grayed".
    lone->add_item(L"x", L"X", 5, 0, nullptr)->set_enabled(1);
    // The outer menu fails: the inner one comes back unwrapped.
    struct second_fails : native_menu_factory
    {
        int made = 0;
        std::unique_ptr<native_menu> create_menu() override
        {
            // The first menu created, which holds the items, succeeds; the second, the outer
            // wrapper, fails. The expected text shows the conversion then returns the inner menu
            // alone.
            return made++ == 0 ? std::make_unique<printing_menu>() : nullptr;
        }
    } fails_second;
    EXPECT_EQ(print(lone->create_win32_menu(fails_second)), L"[5 X]");
}

// Cloning gives new item and sub-menu objects whose parent links point into the copy. State such
// as enabled, check, shortcut, callbacks and the user object is carried over.
TEST(menu, clone_is_deep)
{
    auto root = build({{L"a", 1, 0, 0}, {L"h", 2, 0, 0}, {L"b", 3, 0, 1}});
    auto user = std::make_shared<std::string>("u");
    auto a = root->find_item(L"a");
    a->set_user_object(user);
    a->set_enabled(1);
    a->set_check(1);
    a->set_shortcut(0x41, 1);
    a->set_execute_callback(&log_call);
    root->set_update_callback(&enable_all);
    auto parent = create_menu(nullptr, L"P", L"");

    // The parent argument becomes the copy's parent, so the copy can be attached under a different
    // menu than the original.
    auto copy = root->clone(parent);
    EXPECT_EQ(copy->get_parent(), parent);
    EXPECT_EQ(copy->get_update_callback(), &enable_all);
    EXPECT_EQ(commands_of(*copy), commands_of(*root));
    auto a2 = copy->find_item(L"a");
    ASSERT_TRUE(a2);
    EXPECT_NE(a2, a);
    EXPECT_EQ(a2->get_parent(), copy);
    // The copy refers to the same user object, not a copy of it.
    EXPECT_EQ(a2->get_user_object(), user);
    EXPECT_EQ(a2->get_enabled(), 1);
    EXPECT_EQ(a2->get_check(), 1);
    std::uint8_t mods = 0;
    EXPECT_EQ(a2->get_shortcut(&mods), 0x41);
    EXPECT_EQ(mods, 1);
    EXPECT_EQ(a2->get_execute_callback(), &log_call);
    auto h2 = copy->find_item(L"h");
    ASSERT_TRUE(h2->get_sub_menu());
    EXPECT_NE(h2->get_sub_menu(), root->find_item(L"h")->get_sub_menu());
    EXPECT_EQ(h2->get_sub_menu()->get_parent(), copy);
    EXPECT_EQ(copy->find_item(L"b")->get_parent(), h2->get_sub_menu());
    user.reset();
    // Resetting the only strong pointer empties both menus' user objects, because each refers to
    // it weakly.
    EXPECT_EQ(a2->get_user_object(), nullptr) << "the copy refers weakly too";
}

} // namespace
} // namespace vemi::test
