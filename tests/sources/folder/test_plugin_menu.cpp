// The plug-in's menu item and its folder chooser, with the database page
// faked behind its host interface.

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/connection_manager.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/pages/database_page_host.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page.h"
#include "core/pages/page_window.h"
#include "core/runtime/file_utils.h"
#include "core/text/localisation_table.h"
#include "platform/bitmap.h"
#include "sources/folder/folder_node.h"
#include "sources/folder/local_sources_plugin.h"

#include "sources/fake_database_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace vemi::test {
namespace {

// Like the plain plug-in test's application, plus a monitor config through which the plug-in
// reaches the database page, and the menu title key in its table.
class menu_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<node_manager> get_node_manager() const override { return nodes; }
    std::shared_ptr<connection_manager> get_connection_manager() const override { return connections; }
    std::shared_ptr<monitor_config> get_monitor_config() override { return config; }
    int next_unique_id() override { return ++last_id; }
    localisation_table table{localisation_table::map_type{
        {"PLUG_LOCAL_CONNECTION_MY_COMPUTER", L"MY COMPUTER"},
        {"PLUG_FOLDER_MENU_FIND_FILES", L"Find DICOM Files from a folder"}}};
    std::shared_ptr<node_manager> nodes;
    std::shared_ptr<connection_manager> connections;
    std::shared_ptr<monitor_config> config;
    int last_id = 0;
};

// Answers the folder chooser with `answer` and records the questions.
class scripted_chooser : public folder_chooser
{
public:
    // Records the title and the initial folder joined by "|", so one string checks both: "Select a
    // directory:|" means the initial folder was empty.
    std::wstring choose_folder(const std::wstring& title, const std::wstring& initial,
                               const std::shared_ptr<wnd>&) override
    {
        questions.push_back(title + L"|" + initial);
        return answer;
    }
    // Returned to every question; leaving it empty stands for a cancelled chooser.
    std::wstring answer;
    std::vector<std::wstring> questions;
};

struct menu_fixture : ::testing::Test
{
    void SetUp() override
    {
        app = std::make_shared<menu_application>();
        app->nodes = std::make_shared<onode_manager>(app);
        app->connections = std::make_shared<oconnection_manager>(app);
        // Builds the chain the plug-in follows to its host: the config's screen window shows a
        // page made by database_page_type over the fake, so find_database_host ends at
        // page_window_.
        auto config = std::make_shared<one_monitor_config>();
        page_window_ = std::make_shared<fake_database_page>();
        type = std::make_shared<database_page_type>(app, page_window_);
        std::shared_ptr<page> p;
        type->create_page(p, config->screen->window);
        config->screen->window->shown = p;
        app->config = config;
        chooser = std::make_shared<scripted_chooser>();
        // The chooser is installed globally; TearDown sets it back to null before releasing the
        // managers, so it does not outlive this fixture.
        set_folder_chooser(chooser);
    }
    void TearDown() override
    {
        set_folder_chooser(nullptr);
        app->connections.reset();
        app->nodes.reset();
        app->config.reset();
    }
    std::vector<std::wstring> folder_names(const local_sources_plugin& plugin)
    {
        std::vector<std::wstring> out;
        // Folder nodes are named by their path, so this lists the opened folders in the category's
        // order.
        for (auto& n : plugin.get_category_node()->get_children())
            out.push_back(n->get_name());
        return out;
    }

    std::shared_ptr<menu_application> app;
    std::shared_ptr<fake_database_page> page_window_;
    std::shared_ptr<database_page_type> type;
    std::shared_ptr<scripted_chooser> chooser;
};

TEST_F(menu_fixture, the_host_is_found_through_the_database_page)
{
    // The host is the fake page itself, reached through the application; a null application yields
    // no host.
    EXPECT_EQ(find_database_host(app), std::static_pointer_cast<database_page_host>(page_window_));
    EXPECT_EQ(find_database_host(nullptr), nullptr);
}

TEST_F(menu_fixture, start_adds_the_menu_item_selects_the_media_folder_and_stop_removes_the_item)
{
    local_sources_plugin plugin(app);
    ASSERT_TRUE(plugin.start(L"/media/cd/SOFTWARES/vemi"));
    ASSERT_EQ(page_window_->items.size(), 1u);
    // items maps each menu id to its title and callback; the title comes from the application's
    // localisation table.
    EXPECT_EQ(page_window_->items.begin()->second.first, L"Find DICOM Files from a folder");
    EXPECT_EQ(plugin.get_menu_item_id(), page_window_->items.begin()->first);
    ASSERT_EQ(page_window_->selected.size(), 1u) << "the media folder's node is selected";
    EXPECT_EQ(page_window_->selected[0]->get_name(), L"/media/cd/DICOMIMG");
    // The node images follow the page's scale 1.5.
    auto node_type = std::dynamic_pointer_cast<folder_node_type>(app->nodes->find_node_type(L"FOLDER"));
    ASSERT_TRUE(node_type);
    ASSERT_TRUE(node_type->get_node_image());
    // icon_size_for_scale gives 16 times 1.5, that is 24.
    EXPECT_EQ(node_type->get_node_image()->width(), 24);

    plugin.stop();
    // stop removes the item it added from the page.
    EXPECT_TRUE(page_window_->items.empty());
    plugin.stop(); // nothing the second time
}

TEST_F(menu_fixture, the_menu_item_asks_for_a_folder_opens_it_and_selects_its_node)
{
    local_sources_plugin plugin(app);
    ASSERT_TRUE(plugin.start(L"/media/cd/SOFTWARES/vemi"));
    // The item's callback, kept here and called again below for the cancel case.
    auto callback = page_window_->items.begin()->second.second;

    chooser->answer = L"/data/studies";
    // Called with a null argument; the chooser then answers "/data/studies".
    callback(nullptr);
    ASSERT_EQ(chooser->questions.size(), 1u);
    EXPECT_EQ(chooser->questions[0], L"Select a directory:|");
    // The category keeps its children sorted by name.
    EXPECT_EQ(folder_names(plugin), (std::vector<std::wstring>{L"/data/studies", L"/media/cd/DICOMIMG"}));
    // Selection so far: the media folder from start, then the folder just opened.
    ASSERT_EQ(page_window_->selected.size(), 2u);
    EXPECT_EQ(page_window_->selected[1]->get_name(), L"/data/studies");
    ASSERT_TRUE(page_window_->selected[1]->get_connection());
    // The opened node carries a connection of its own, named by the same path.
    EXPECT_EQ(page_window_->selected[1]->get_connection()->get_name(), L"/data/studies");

    // Cancelling the chooser opens nothing.
    chooser->answer.clear();
    callback(nullptr);
    // The chooser is still asked, but the empty answer adds no folder and selects nothing new.
    EXPECT_EQ(chooser->questions.size(), 2u);
    EXPECT_EQ(folder_names(plugin).size(), 2u);
    EXPECT_EQ(page_window_->selected.size(), 2u);
}

TEST_F(menu_fixture, without_a_database_page_no_item_is_added)
{
    // With no monitor config there is no database page to find. start still succeeds, but it adds
    // no item, selects nothing and leaves the menu id at 0.
    app->config.reset();
    local_sources_plugin plugin(app);
    ASSERT_TRUE(plugin.start(L"/media/cd/SOFTWARES/vemi"));
    EXPECT_EQ(plugin.get_menu_item_id(), 0);
    EXPECT_TRUE(page_window_->items.empty());
    EXPECT_TRUE(page_window_->selected.empty());
}

} // namespace
} // namespace vemi::test
