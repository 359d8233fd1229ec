// Every resource the program names exists in the table compiled into it and
// decodes: the dialog templates the code names (found in the sources by
// their constants) and the template files; the pictures chosen by display
// scale, at all nine scales; the fixed pictures and the icon; and, in a
// started application, the pictures of every container tool and
// annotation kind and every cursor.

#include "app_test_support.h"

#include "app/dial_about.h"
#include "app/main_frame.h"
#include "app/process_lifecycle.h"
#include "app/splash_screen.h"
#include "core/managers/cursor_manager.h"
#include "database/page/dial_database_page_type_delete_confirm.h"
#include "database/page/dial_database_page_type_source_bar.h"
#include "graphics/annotation_type.h"
#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "graphics/graphic_manager.h"
#include "graphics/omovie_toolbar.h"
#include "platform/dialog_template.h"
#include "platform/resources.h"
#include "support/temp_folder.h"
#include "viewer/container/container_toolbar_close_item.h"
#include "viewer/container/container_toolbar_sync_item.h"
#include "viewer/page/oviewer_default_history_bar_wnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// The nine display scales pictures are drawn at: 1 to 3 in steps of 0.25.
constexpr double resource_scales[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0};

// Where a resource id was named, for the failure message.
struct named_resource
{
    const char* type;
    int id;
    std::string where;
};

// Whether the picture resource is in the table and decodes.
bool picture_exists(const named_resource& r)
{
    return !platform::resources::load_bitmap(r.type, r.id).is_null();
}

std::vector<named_resource> pictures_the_code_names()
{
    std::vector<named_resource> out;
    for (int step = 0; step < 9; ++step) {
        const double s = resource_scales[step];
        const std::string at = " at scale " + std::to_string(s);
        out.push_back({"BITMAP", oviewer_default_history_bar_wnd::button_bitmap_for(s),
                       "history bar patient menu button" + at});
        for (const int base : dial_database_page_type_source_bar::indicator_ids)
            out.push_back({"PNG", base + step, "source bar indicator " + std::to_string(base) + at});
        out.push_back({"PNG", dial_database_page_type_delete_confirm::picture_resource + step,
                       "warning picture" + at});
    }
    for (const int id : graphics::omovie_toolbar::icon_resource_ids)
        out.push_back({"PNG", id, "movie bar button"});
    for (int state = 0; state < 6; ++state)
        out.push_back({"PNG", viewer::container_toolbar_sync_item::first_icon_id + state, "container sync indicator"});
    out.push_back({"PNG", viewer::container_toolbar_close_item::normal_icon_id, "container close button"});
    out.push_back({"PNG", viewer::container_toolbar_close_item::pressed_icon_id, "container close button pressed"});
    out.push_back({"BITMAP", splash_screen::picture_id, "splash"});
    out.push_back({"PNG", dial_about::logo_id, "About logo"});
    out.push_back({"ICON", main_frame::frame_icon_id, "application icon"});
    return out;
}

TEST(resource_ids, every_picture_the_windows_name_exists_at_every_display_scale)
{
    int checked = 0;
    for (const named_resource& r : pictures_the_code_names()) {
        EXPECT_TRUE(picture_exists(r)) << r.type << " resource " << r.id << " (" << r.where << ") is missing";
        ++checked;
    }
    EXPECT_GT(checked, 80);
}

// The dialog template ids the sources name: constants whose name ends in
// "template" or "template_id", and the ids given to the dialog bases.
std::map<int, std::string> template_ids_in_sources()
{
    const std::regex constant(R"(\b(\w*template(?:_id)?)\s*=\s*(\d{3,5})\s*;)");
    const std::regex base_call(R"(\b(gui_dialog|mfc_dialog)\((\d{3,5})\))");
    std::map<int, std::string> found;
    for (const char* folder : {"app", "core", "database", "db", "dicom", "entities", "graphics", "gui", "reports",
                               "sources", "viewer"}) {
        const fs::path root = fs::path(VEMI_SOURCE_DIR) / folder;
        if (!fs::is_directory(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (const std::regex* pattern : {&constant, &base_call})
                for (auto m = std::sregex_iterator(source.begin(), source.end(), *pattern); m != std::sregex_iterator();
                     ++m)
                    found.emplace(std::stoi((*m)[2].str()),
                                  fs::relative(entry.path(), VEMI_SOURCE_DIR).string() + " " + (*m)[1].str());
        }
    }
    return found;
}

TEST(resource_ids, every_dialog_template_the_code_names_and_every_template_file_loads)
{
    const std::map<int, std::string> named = template_ids_in_sources();
    EXPECT_GT(named.size(), 60u) << "the sources' template constants were not found";
    for (const auto& [id, where] : named)
        EXPECT_TRUE(platform::load_dialog_template(id).has_value()) << "template " << id << " (" << where << ")";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(VEMI_SOURCE_DIR) / "resources" / "dialogs")) {
        if (entry.path().extension() != ".dlg")
            continue;
        ++files;
        const int id = std::stoi(entry.path().stem().string());
        EXPECT_TRUE(platform::load_dialog_template(id).has_value()) << entry.path().filename();
    }
    EXPECT_GT(files, 0);
}

// Collects what is written to standard error while it lives.
class error_capture
{
public:
    error_capture() : m_old(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~error_capture() { std::cerr.rdbuf(m_old); }
    std::string text() const { return m_text.str(); }

private:
    std::stringstream m_text;
    std::streambuf* m_old;
};

TEST(resource_ids, a_started_application_finds_the_pictures_of_its_tools_and_annotation_kinds_and_its_cursors)
{
    temp_folder folder;
    fs::create_directories(folder / "tmp");
    write_settings(folder.path(), "<key>Folders</key><dict><key>Temporary</key><string>" + (folder / "tmp").string() +
                                      "</string></dict>");
    process_state state;
    state.options.executable_folder = folder.wide();
    state.options.locale = locale_of("en_GB.UTF-8");
    std::string errors;
    {
        const error_capture capture;
        start_application(state);
        ASSERT_TRUE(state.app);
        const auto manager = state.app->get_graphic_manager();
        ASSERT_TRUE(manager);
        int tools_with_pictures = 0;
        int kinds_with_pictures = 0;
        for (const auto& set : manager->get_container_support_sets()) {
            for (const auto& tool : set->get_tools()) {
                // A tool shows a picture at every scale or at none.
                if (!tool->get_icon(0, 1.0))
                    continue;
                ++tools_with_pictures;
                for (const double s : resource_scales)
                    EXPECT_TRUE(tool->get_icon(0, s)) << "a tool's picture at scale " << s;
            }
            for (const auto& kind : set->get_annotation_types()) {
                // Likewise a kind the user draws from a toolbar.
                if (!kind->get_icon(1.0, 0))
                    continue;
                ++kinds_with_pictures;
                for (const double s : resource_scales)
                    EXPECT_TRUE(kind->get_icon(s, 0)) << "an annotation kind's picture at scale " << s;
            }
        }
        EXPECT_GT(tools_with_pictures, 0);
        EXPECT_GT(kinds_with_pictures, 0);
        const auto cursors = state.app->get_cursor_manager();
        ASSERT_TRUE(cursors);
        EXPECT_FALSE(cursors->get_items().empty());
        for (const auto& c : cursors->get_items())
            EXPECT_NE(c->get_handle(), nullptr) << "cursor " << ::testing::PrintToString(c->get_id());
        errors = capture.text();
    }
    EXPECT_EQ(errors.find("missing"), std::string::npos) << errors;
    EXPECT_EQ(shutdown_application(state), 1);
}

} // namespace
} // namespace vemi::test
