// Every resource the program names exists in the table compiled into it and
// decodes: the dialog templates the code names (found in the sources by
// their constants) and the template files; the pictures chosen by display
// scale, at all nine scales; the fixed pictures and the icon; and, in a
// started application, the pictures of every container tool and
// annotation kind and every cursor.

#include "app_test_support.h"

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

#include <algorithm>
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

// The product folders whose sources name resources.
constexpr const char* product_folders[] = {"app",   "core",  "database",    "db",      "dicom",   "entities",
                                           "graphics", "gui", "preferences", "print",   "reports", "sources",
                                           "viewer"};

// The text of every product source, by its path relative to the tree.
const std::map<std::string, std::string>& product_sources()
{
    static const std::map<std::string, std::string> sources = [] {
        std::map<std::string, std::string> out;
        for (const char* folder : product_folders) {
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
                out.emplace(fs::relative(entry.path(), VEMI_SOURCE_DIR).generic_string(), text.str());
            }
        }
        return out;
    }();
    return sources;
}

// A function through which a picture id reaches the resource table: the
// argument that carries the id, and the resource type (fixed, or taken from
// a string argument); `scaled` loaders add the display scale's step (0 to 8)
// to the id they are given.
struct picture_loader
{
    const char* name;
    int id_argument;
    const char* type;
    int type_argument;
    bool scaled;
};

constexpr picture_loader picture_loaders[] = {
    {"load_bitmap_from_resource", 0, nullptr, 1, false},
    {"load_bitmap", 1, nullptr, 0, false},
    {"find", 1, nullptr, 0, false},
    {"load_resource_bitmap", 0, "BITMAP", -1, false},
    {"load_mask", 0, "BITMAP", -1, false},
    {"create_bitmap_from_mask_resources", 0, "BITMAP", -1, false},
    {"create_bitmap_from_mask_resources", 1, "BITMAP", -1, false},
    {"create_os_bitmap_from_mask_resources", 0, "BITMAP", -1, false},
    {"create_os_bitmap_from_mask_resources", 1, "BITMAP", -1, false},
    {"image_or_empty", 0, "PNG", -1, false},
    {"cache_resource_icon", 1, "PNG", -1, false},
    {"get_resource_icon", 0, "PNG", -1, false},
    {"m_icons", 0, "PNG", -1, false},
    {"set_icon", 0, "ICON", -1, false},
    {"load_scale_icon", 1, "PNG", -1, true},
    {"load_toolbar_widget_image", 0, "PNG", -1, true},
};

// The arguments of the call whose opening parenthesis is at `open`, split at
// the commas outside brackets; empty when the parentheses do not close.
std::vector<std::string> call_arguments(const std::string& text, std::size_t open)
{
    std::vector<std::string> out(1);
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '{' || c == '[')
            if (depth++ == 0)
                continue;
        if (c == ')' || c == '}' || c == ']')
            if (--depth == 0)
                return out;
        if (c == ',' && depth == 1)
            out.emplace_back();
        else
            out.back() += c;
    }
    return {};
}

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The sources' named integer constants and constant lists: `name = 12;`,
// `name[] = {1, 2}`, `name{1, 2}`, by file.
struct constant_table
{
    // Definitions of a name in one file (every one, when the name repeats).
    std::map<std::string, std::map<std::string, std::vector<std::string>>> by_file;
    // The project headers each file includes.
    std::map<std::string, std::vector<std::string>> includes;
};

const constant_table& source_constants()
{
    static const constant_table table = [] {
        const std::regex scalar(R"(\b([A-Za-z_]\w*)\s*=\s*(\d+)\s*;)");
        const std::regex list(R"(\b([A-Za-z_]\w*)\s*(?:\[[^\]\n]*\])?\s*=?\s*\{([^{};]*)\})");
        const std::regex include(R"(#\s*include\s+"([^"]+)\")");
        constant_table out;
        for (const auto& [path, text] : product_sources()) {
            auto& names = out.by_file[path];
            for (auto m = std::sregex_iterator(text.begin(), text.end(), scalar); m != std::sregex_iterator(); ++m)
                names[(*m)[1].str()].push_back((*m)[2].str());
            for (auto m = std::sregex_iterator(text.begin(), text.end(), list); m != std::sregex_iterator(); ++m) {
                const std::string body = (*m)[2].str();
                std::stringstream items(body);
                for (std::string item; std::getline(items, item, ',');)
                    if (!trimmed(item).empty())
                        names[(*m)[1].str()].push_back(trimmed(item));
            }
            for (auto m = std::sregex_iterator(text.begin(), text.end(), include); m != std::sregex_iterator(); ++m)
                out.includes[path].push_back((*m)[1].str());
        }
        return out;
    }();
    return table;
}

// The definitions of `name` the file sees: its own, else its header's, else
// those of the headers it includes, nearest first.
std::vector<std::string> definitions_searched_from(const std::string& file, const std::string& name)
{
    const constant_table& table = source_constants();
    std::vector<std::string> queue{file};
    const fs::path own_header = fs::path(file).replace_extension(".h");
    queue.push_back(own_header.generic_string());
    std::set<std::string> seen;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const std::string current = queue[i];
        if (!seen.insert(current).second)
            continue;
        const auto names = table.by_file.find(current);
        if (names == table.by_file.end())
            continue;
        if (const auto found = names->second.find(name); found != names->second.end())
            return found->second;
        if (const auto included = table.includes.find(current); included != table.includes.end())
            queue.insert(queue.end(), included->second.begin(), included->second.end());
    }
    return {};
}

// The same, remembered: many calls ask for the same names.
std::vector<std::string> definitions_seen_from(const std::string& file, const std::string& name)
{
    static std::map<std::pair<std::string, std::string>, std::vector<std::string>> seen_before;
    const auto key = std::make_pair(file, name);
    if (const auto known = seen_before.find(key); known != seen_before.end())
        return known->second;
    return seen_before[key] = definitions_searched_from(file, name);
}

// The ids an id expression stands for, as (id, whether it runs on by the
// display scale's step).  Handles what the sources write: numbers, named
// constants and lists (indexed or whole), sums, alternatives (`a ? b : c`)
// and brace lists.  An offset named step, k, s or index is the display
// scale's step; other unknown names (parameters, members) are left out.
void ids_of(const std::string& file, const std::string& expression, bool scaled, std::set<std::pair<int, bool>>& out,
            int depth = 0)
{
    if (depth > 4)
        return;
    std::string e = trimmed(expression);
    if (e.size() >= 2 && e.front() == '{' && e.back() == '}') {
        std::stringstream items(e.substr(1, e.size() - 2));
        for (std::string item; std::getline(items, item, ',');)
            ids_of(file, item, scaled, out, depth + 1);
        return;
    }
    if (const auto question = e.find('?'); question != std::string::npos) {
        const auto colon = e.find(':', question);
        if (colon != std::string::npos && e.compare(colon, 2, "::") != 0) {
            ids_of(file, e.substr(question + 1, colon - question - 1), scaled, out, depth + 1);
            ids_of(file, e.substr(colon + 1), scaled, out, depth + 1);
            return;
        }
    }
    // A sum: the known terms give the id; an unknown offset says whether it
    // is the scale's step.
    std::vector<int> values{0};
    bool known = false;
    bool steps = scaled;
    std::stringstream terms(e);
    for (std::string term; std::getline(terms, term, '+');) {
        term = trimmed(term);
        static const std::regex number(R"(\d+)");
        static const std::regex named(R"((?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)\s*(?:\[\s*(.*?)\s*\])?)");
        std::smatch m;
        std::vector<int> term_values;
        if (std::regex_match(term, m, number)) {
            term_values.push_back(std::stoi(term));
        } else if (std::regex_match(term, m, named)) {
            const std::string name = m[1].str();
            if (name == "step" || name == "k" || name == "s" || name == "index") {
                steps = true;
                continue;
            }
            const std::vector<std::string> definitions = definitions_seen_from(file, name);
            if (definitions.empty())
                continue;
            std::set<std::pair<int, bool>> inner;
            if (m[2].matched && std::regex_match(m[2].str(), number)) {
                const std::size_t at = std::stoul(m[2].str());
                if (at < definitions.size())
                    ids_of(file, definitions[at], false, inner, depth + 1);
            } else {
                for (const std::string& d : definitions)
                    ids_of(file, d, false, inner, depth + 1);
            }
            for (const auto& [id, runs] : inner) {
                term_values.push_back(id);
                steps = steps || runs;
            }
        } else {
            continue;
        }
        if (term_values.empty())
            continue;
        known = true;
        std::vector<int> sums;
        for (const int v : values)
            for (const int t : term_values)
                sums.push_back(v + t);
        values = sums;
    }
    if (!known)
        return;
    for (const int v : values)
        if (v >= 100)
            out.insert({v, steps});
}

// Where a picture id was named, for the failure message.
struct named_resource
{
    std::string type;
    int id;
    std::string where;
};

// Every picture id the sources hand to a picture loader, directly or through
// named constants, with the nine ids of a picture drawn at the display
// scales.
std::vector<named_resource> pictures_the_code_names()
{
    std::vector<named_resource> out;
    std::vector<std::pair<const picture_loader*, std::regex>> calls;
    for (const picture_loader& loader : picture_loaders)
        calls.emplace_back(&loader, std::regex("\\b" + std::string(loader.name) + "\\s*\\("));
    for (const auto& [path, text] : product_sources()) {
        for (const auto& [loader_of_call, call] : calls) {
            const picture_loader& loader = *loader_of_call;
            if (text.find(loader.name) == std::string::npos)
                continue;
            for (auto m = std::sregex_iterator(text.begin(), text.end(), call); m != std::sregex_iterator(); ++m) {
                const std::size_t open = std::size_t(m->position(0) + m->length(0) - 1);
                const std::vector<std::string> arguments = call_arguments(text, open);
                if (int(arguments.size()) <= std::max(loader.id_argument, loader.type_argument))
                    continue;
                std::string type = loader.type ? loader.type : "";
                if (loader.type_argument >= 0) {
                    const std::string quoted = trimmed(arguments[std::size_t(loader.type_argument)]);
                    if (quoted.size() < 2 || quoted.front() != '"')
                        continue;
                    type = quoted.substr(1, quoted.size() - 2);
                }
                if (type != "PNG" && type != "BITMAP" && type != "ICON" && type != "CURSOR")
                    continue;
                std::set<std::pair<int, bool>> ids;
                ids_of(path, arguments[std::size_t(loader.id_argument)], loader.scaled, ids);
                const int line = int(std::count(text.begin(), text.begin() + m->position(0), '\n')) + 1;
                const std::string where = path + ":" + std::to_string(line) + " " + loader.name;
                for (const auto& [id, steps] : ids)
                    for (int step = 0; step < (steps ? 9 : 1); ++step)
                        out.push_back({type, id + step, where});
            }
        }
    }
    return out;
}

// Whether the picture resource is in the table and decodes.
bool picture_exists(const named_resource& r)
{
    if (r.type == "ICON")
        return !platform::resources::find(r.type, r.id).empty();
    return !platform::resources::load_bitmap(r.type, r.id).is_null();
}

TEST(resource_ids, every_picture_the_code_names_exists_at_every_display_scale)
{
    const std::vector<named_resource> named = pictures_the_code_names();
    std::set<std::pair<std::string, int>> distinct;
    for (const named_resource& r : named) {
        EXPECT_TRUE(picture_exists(r)) << r.type << " resource " << r.id << " (" << r.where << ") is missing";
        distinct.insert({r.type, r.id});
    }
    // The walk reaches ids named in every way the sources name them: a
    // number, a constant of the file's class, a constant list, a list entry.
    for (const std::pair<std::string, int>& reached :
         {std::pair<std::string, int>{"BITMAP", splash_screen::picture_id},
          {"PNG", dial_database_page_type_delete_confirm::picture_resource + 8},
          {"PNG", dial_database_page_type_source_bar::indicator_ids.back() + 8},
          {"PNG", graphics::omovie_toolbar::icon_resource_ids.back()},
          {"PNG", viewer::container_toolbar_sync_item::first_icon_id + 5},
          {"PNG", viewer::container_toolbar_close_item::pressed_icon_id},
          {"ICON", main_frame::frame_icon_id}})
        EXPECT_TRUE(distinct.count(reached)) << reached.first << " " << reached.second << " was not found";
    EXPECT_GT(distinct.size(), 400u);
    // The history bar's button is chosen by a function of the scale.
    for (const double s : resource_scales)
        EXPECT_TRUE(picture_exists({"BITMAP", oviewer_default_history_bar_wnd::button_bitmap_for(s), "history bar"}))
            << "history bar patient menu button at scale " << s;
}

// The dialog template ids the sources name: constants whose name ends in
// "template" or "template_id", and the ids given to the dialog bases.
std::map<int, std::string> template_ids_in_sources()
{
    const std::regex constant(R"(\b(\w*template(?:_id)?)\s*=\s*(\d{3,5})\s*;)");
    const std::regex base_call(R"(\b(gui_dialog|mfc_dialog)\((\d{3,5})\))");
    std::map<int, std::string> found;
    for (const auto& [path, source] : product_sources())
        for (const std::regex* pattern : {&constant, &base_call})
            for (auto m = std::sregex_iterator(source.begin(), source.end(), *pattern); m != std::sregex_iterator(); ++m)
                found.emplace(std::stoi((*m)[2].str()), path + " " + (*m)[1].str());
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
