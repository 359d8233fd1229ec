/*
 * Exercises local_sources_plugin against real onode_manager and oconnection_manager instances
 * hosted by a minimal application. It covers three things: the static rule that finds the media
 * folder from the executable's path, the folder node type's icon size per display scale, and the
 * plug-in's start and stop. The fixture creates the application first and then the managers, which
 * take it, and stores them in the application's fields so its overrides hand them out. Tests read
 * the root's child identifiers to see what a plug-in has registered. They expect stop to remove
 * every node, node type, connection and connection type the plug-in added.
 */
#include "core/application.h"
#include "core/managers/connection_manager.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/runtime/event_bus.h"
#include "core/text/localisation_table.h"
#include "platform/bitmap.h"
#include "sources/folder/folder_connection.h"
#include "sources/folder/folder_node.h"
#include "sources/folder/folder_session_info.h"
#include "sources/folder/local_sources_plugin.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

class plugin_application : public application
{
public:
    // Holds only the category name key, so the category node's name "MY COMPUTER" is taken from
    // this table.
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<node_manager> get_node_manager() const override { return nodes; }
    std::shared_ptr<connection_manager> get_connection_manager() const override { return connections; }
    // Pre-incremented, so the first id given out is 1.
    int next_unique_id() override { return ++last_id; }
    localisation_table table{localisation_table::map_type{{"PLUG_LOCAL_CONNECTION_MY_COMPUTER", L"MY COMPUTER"}}};
    std::shared_ptr<node_manager> nodes;
    std::shared_ptr<connection_manager> connections;
    int last_id = 0;
};

struct plugin_fixture : ::testing::Test
{
    void SetUp() override
    {
        app = std::make_shared<plugin_application>();
        app->nodes = std::make_shared<onode_manager>(app);
        app->connections = std::make_shared<oconnection_manager>(app);
    }
    void TearDown() override
    {
        // Connections are released before nodes, the reverse of the order SetUp made them in.
        app->connections.reset();
        app->nodes.reset();
    }
    std::vector<std::wstring> root_children()
    {
        std::vector<std::wstring> out;
        // Collects identifiers, not names: the plug-in's category shows here as "LOCAL" although
        // its name is "MY COMPUTER".
        for (auto& n : app->nodes->get_root()->get_children())
            out.push_back(n->get_identifier());
        return out;
    }
    std::shared_ptr<plugin_application> app;
};

TEST(local_sources_plugin_paths, media_folder_is_above_the_executables_folder)
{
    struct path_case
    {
        const wchar_t* executable;
        const wchar_t* media;
    };
    // The media folder is DICOMIMG in the folder above the executable's. For example,
    // "/media/cd/SOFTWARES/vemi" lies in "/media/cd/SOFTWARES", whose parent "/media/cd" gives
    // "/media/cd/DICOMIMG". When the executable's folder is the root, or there is none, the
    // expected result is empty.
    const path_case cases[] = {{L"/media/cd/SOFTWARES/vemi", L"/media/cd/DICOMIMG"},
                               {L"/opt/vemi/bin/vemi", L"/opt/vemi/DICOMIMG"},
                               {L"/SOFTWARES/vemi", L""},
                               {L"vemi", L""}};
    for (const auto& c : cases)
        EXPECT_EQ(local_sources_plugin::media_folder_for(c.executable), c.media) << c.executable;
}

TEST(folder_node_type_images, sizes_follow_the_display_scale)
{
    struct scale_case
    {
        double scale;
        int size;
    };
    // Expected sizes are 16 times the scale at quarter steps from 1.0 to 3.0, so 1.75 gives 28.
    // Both 1.1, which is off the quarter steps, and 3.25, which is above the range, expect the
    // 16-pixel default.
    const scale_case cases[] = {{1.0, 16}, {1.25, 20}, {1.5, 24}, {1.75, 28}, {2.0, 32},
                                {2.25, 36}, {2.5, 40}, {2.75, 44}, {3.0, 48}, {1.1, 16}, {3.25, 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(folder_node_type::icon_size_for_scale(c.scale), c.size) << c.scale;
        auto type = std::make_shared<folder_node_type>(nullptr, c.scale);
        // Both images must exist at the case's size, including the fallback cases.
        for (auto image : {type->get_node_image(), type->get_disconnect_image()}) {
            ASSERT_TRUE(image) << c.scale;
            EXPECT_EQ(image->width(), c.size);
        }
        auto node = type->create_node(L"", L"n", L"", nullptr);
        // Compared as shared pointers: a node created by the type must hand out the type's own
        // bitmaps.
        EXPECT_EQ(node->get_icon(0, 0), type->get_node_image());
        EXPECT_EQ(node->get_disconnect_icon(), type->get_disconnect_image());
    }
}

TEST_F(plugin_fixture, start_opens_the_media_folder_and_stop_undoes_everything)
{
    local_sources_plugin plugin(app);
    ASSERT_TRUE(plugin.start(L"/media/cd/SOFTWARES/vemi"));
    auto category = plugin.get_category_node();
    ASSERT_TRUE(category);
    EXPECT_EQ(category->get_name(), L"MY COMPUTER");
    EXPECT_EQ(root_children(), std::vector<std::wstring>{L"LOCAL"});
    // start registers a node type under FOLDER, which stop must take away again.
    ASSERT_TRUE(app->nodes->find_node_type(L"FOLDER"));
    ASSERT_EQ(category->get_children().size(), 1u) << "the media folder is shown even when absent";
    auto media = category->get_children()[0];
    // A folder node is named by its full path, here the one derived from the start path as in the
    // first test.
    EXPECT_EQ(media->get_name(), L"/media/cd/DICOMIMG");
    EXPECT_EQ(media->get_source_uid().size(), 21u);

    // A second plug-in finds the connection type taken and adds nothing.
    local_sources_plugin second(app);
    EXPECT_FALSE(second.start(L"/x/y/z"));
    EXPECT_EQ(root_children(), std::vector<std::wstring>{L"LOCAL"});

    // Ejecting: closing the node's session unregisters its connection.
    media->set_session(std::make_shared<folder_session_info>(media->get_source_uid(),
                                                             std::vector<std::shared_ptr<db::patient_base>>{}),
                       0);
    // Attaching a session to the node registers one connection.
    EXPECT_EQ(app->connections->get_connection_count(), 1);
    // Clearing the session both unregisters that connection and removes the node from the
    // category, leaving it empty.
    media->set_session(nullptr, 0);
    EXPECT_EQ(app->connections->get_connection_count(), 0);
    EXPECT_TRUE(category->get_children().empty());

    // open_folder adds a folder node directly, with no menu item or chooser involved.
    plugin.open_folder(L"/data/studies");
    EXPECT_EQ(category->get_children().size(), 1u);
    // stop removes the category from the root, the FOLDER node type and the connection type, and
    // leaves no connection behind.
    plugin.stop();
    EXPECT_TRUE(root_children().empty());
    EXPECT_EQ(app->connections->get_connection_count(), 0);
    EXPECT_FALSE(app->nodes->find_node_type(L"FOLDER"));
    std::list<std::shared_ptr<connection_type>> types;
    app->connections->get_connection_types(types);
    EXPECT_TRUE(types.empty());
    plugin.stop(); // twice: nothing
}

} // namespace
} // namespace vemi::test
