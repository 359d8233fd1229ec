/*
 * Tests where the core meets the platform layer. Model menus are shown as popups driven by
 * simulated keys, and converted to native menus. A cursor reaches the platform through the cursor
 * manager, the folder chooser asks a common-dialog responder that can be replaced, and tokens
 * stand for dragged entities. The menu tests share model_menu, whose callbacks enable every item
 * and record executed item ids in g_executed. Key presses are scheduled with soon so they arrive
 * while show_model_menu is open.
 */
#include "gui_test_env.h"

#include "core/managers/cursor_manager.h"
#include "core/menu/menu.h"
#include "core/runtime/file_utils.h"
#include "gui/dragged_entities.h"
#include "gui/native_menus.h"
#include "gui/platform_services.h"
#include "gui/wnd.h"
#include "platform/common_dialogs.h"
#include "platform/cursor.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/menu.h"
#include "platform/window.h"

#include <gtest/gtest.h>

namespace vemi::gui_testing {
namespace {

namespace vk = platform::input::vk;

// Ids of items whose execute callback ran, in call order. Each menu case clears it first.
std::vector<std::wstring> g_executed;

void enable_all(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>&)
{
    // Update callback: enables every item it is asked about. Without one, items come out grayed,
    // as the conversion test checks.
    item->set_enabled(1);
}

void note_execution(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>&)
{
    g_executed.push_back(item->get_id());
}

std::shared_ptr<menu> model_menu()
{
    std::shared_ptr<menu> root = create_menu(nullptr, L"ROOT", L"");
    root->set_update_callback(&enable_all);
    root->set_execute_callback(&note_execution);
    root->add_item(L"OPEN", L"Open", 0, 0, nullptr);
    // The middle entry has no id and no text. The cases skip it, so two down presses reach CLOSE.
    root->add_item(L"", L"", 0, 1, nullptr);
    root->add_item(L"CLOSE", L"Close", 0, 0, nullptr);
    // Gives each item the command id that show_model_menu returns and that the cases compare
    // against.
    root->assign_command_ids();
    return root;
}

TEST(model_menus, keys_choose_an_item_whose_callback_runs_and_escape_gives_0)
{
    platform::window owner;
    platform::window_create_params p;
    p.kind = platform::window_kind::overlapped;
    p.position = {0, 0, 100, 100};
    // show_model_menu needs an owner window, so a plain overlapped one is created.
    ASSERT_TRUE(owner.create(p));
    struct case_t
    {
        const char* name;
        std::vector<int> keys;
        const wchar_t* executed; // null: nothing
    };
    const case_t cases[] = {
        {"second", {vk::down, vk::down, vk::return_}, L"CLOSE"},
        {"first", {vk::down, vk::return_}, L"OPEN"},
        {"escape", {vk::down, vk::escape}, nullptr},
    };
    const std::shared_ptr<menu> root = model_menu();
    for (const case_t& c : cases) {
        g_executed.clear();
        soon([&] {
            for (const int key : c.keys)
                platform::simulate::key_press(key);
        });
        // Returns the chosen item's command id, or 0 when escape closes the menu. The execute
        // callback has already run when this returns, since g_executed is checked straight after.
        const int chosen = show_model_menu(*root, platform::tpm::left_align, 10, 10, owner.handle());
        if (c.executed) {
            ASSERT_EQ(g_executed, std::vector<std::wstring>{c.executed}) << c.name;
            EXPECT_EQ(chosen, root->find_item(c.executed)->get_command_id()) << c.name;
        } else {
            EXPECT_TRUE(g_executed.empty()) << c.name;
            EXPECT_EQ(chosen, 0) << c.name;
        }
    }
}

TEST(model_menus, the_conversion_keeps_states_and_sub_menus)
{
    std::shared_ptr<menu> root = create_menu(nullptr, L"ROOT", L"");
    std::shared_ptr<menu> sub = create_menu(nullptr, L"SUB", L"More");
    sub->add_item(L"INNER", L"Inner", 0, 0, nullptr);
    // This root has no update callback, so the converted item is expected grayed.
    root->add_item(L"ITEM", L"Item", 0, 0, nullptr); // no update callback: grayed
    root->add_item(L"MORE", L"More", 0, 0, sub);
    root->assign_command_ids();
    platform_native_menu_factory factory;
    // The native root holds one popup at index 0 with the model root's items. A sub-menu appears
    // at the index of the item that opens it.
    std::unique_ptr<native_menu> converted = root->create_win32_menu(factory);
    auto* outer = dynamic_cast<platform_native_menu*>(converted.get());
    ASSERT_NE(outer, nullptr);
    platform::menu* popup = outer->get().sub_menu(0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->item_count(), 2);
    EXPECT_EQ(popup->item_at(0).text, L"Item");
    EXPECT_TRUE(popup->item_at(0).flags & platform::mf::grayed);
    ASSERT_NE(popup->sub_menu(1), nullptr);
    // The sub-menu carries the command id of the item that opens it as its menu data.
    EXPECT_EQ(popup->sub_menu(1)->menu_data(), std::uintptr_t(root->find_item(L"MORE")->get_command_id()));
    EXPECT_EQ(popup->sub_menu(1)->item_at(0).text, L"Inner");
}

TEST(seams, cursors_through_the_cursor_manager)
{
    // Cursor calls go through the window layer's services, so these are installed first.
    install_window_layer_services();
    const cursor_handle handle = make_cursor_handle(platform::cursor::standard(platform::standard_cursor::cross));
    ASSERT_NE(handle, nullptr);
    // An empty platform cursor gives no handle.
    EXPECT_EQ(make_cursor_handle(platform::cursor()), nullptr);
    {
        ocursor owned(L"CROSS", handle, 1);
        owned.set_current(); // reaches the platform without a window under the pointer
    } // released (deleted) with the cursor
}

TEST(seams, the_folder_chooser_asks_with_the_title)
{
    install_window_layer_services();
    struct responder final : platform::common_dialogs::responder
    {
        platform::common_dialogs::request last;
        std::vector<std::wstring> answer_paths(const platform::common_dialogs::request& r) override
        {
            last = r;
            return {L"/data/studies"};
        }
        std::optional<platform::colorref> answer_colour(const platform::common_dialogs::request&) override
        {
            return std::nullopt;
        }
    };
    auto r = std::make_shared<responder>();
    // While this responder is set, the common dialogs answer from it and record the request, so
    // the test needs no real dialog.
    platform::common_dialogs::set_responder(r);
    EXPECT_EQ(browse_for_folder(L"/data", nullptr), L"/data/studies");
    // browse_for_folder sends its own title and the initial folder with the request, and asks for
    // the folder kind.
    EXPECT_EQ(r->last.title, L"Select a directory:");
    EXPECT_EQ(r->last.initial_folder, L"/data");
    EXPECT_EQ(r->last.what, platform::common_dialogs::kind::folder);
    // Unset so later tests do not get this responder's answers.
    platform::common_dialogs::set_responder(nullptr);
}

TEST(dragged_entities, tokens_find_live_entities_only)
{
    auto study = std::make_shared<int>(42);
    const std::vector<std::uint8_t> bytes = encode_dragged_entity(study, 3);
    // The token is 8 bytes. Changing byte 0 gives a token nobody issued, and changing byte 4 gives
    // a different kind.
    ASSERT_EQ(bytes.size(), 8u);
    std::uint32_t kind = 0;
    EXPECT_EQ(decode_dragged_entity(bytes, &kind), study);
    EXPECT_EQ(kind, 3u);
    // A token nobody issued, a wrong kind, a wrong size: nothing.
    std::vector<std::uint8_t> forged = bytes;
    forged[0] ^= 0x55;
    EXPECT_EQ(decode_dragged_entity(forged), nullptr);
    std::vector<std::uint8_t> other_kind = bytes;
    other_kind[4] = 9;
    EXPECT_EQ(decode_dragged_entity(other_kind), nullptr);
    // The first four bytes alone are the wrong size.
    EXPECT_EQ(decode_dragged_entity(std::span(bytes).first(4)), nullptr);
    // Gone: nothing.
    study.reset();
    // The token keeps nothing alive: once the last shared_ptr is reset, decoding finds nothing.
    EXPECT_EQ(decode_dragged_entity(bytes), nullptr);
    // Tokens are not reused.
    auto a = std::make_shared<int>(1);
    auto b = std::make_shared<int>(2);
    // Two live entities of the same kind get different tokens.
    EXPECT_NE(encode_dragged_entity(a, 1), encode_dragged_entity(b, 1));
}

} // namespace
} // namespace vemi::gui_testing
