// The find-files dialog of the database page's import against the
// command-line `find DIR -type f`, over the same tree in the same run.
//
// Makes 100,000 empty files in 1,000 folders (once; kept for later runs),
// warms the cache, then alternates five runs of the dialog's walk (the real
// modal dialog, offscreen, with its worker and its coalesced posts) with five
// of `find DIR -type f > /dev/null`, and prints the medians and their ratio.
// The walk should take at most 1.5 times as long as find.
//
// Usage: vemi_bench_find_files_bench [work folder]   (default: the temporary
// folder)

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "database/page/dial_database_page_type_toolbar_find_files.h"
#include "platform/application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

class bench_application : public vemi::application
{
public:
    const vemi::localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    vemi::localisation_table table;
};

constexpr int folder_count = 1000;
constexpr int files_per_folder = 100;

bool make_tree(const fs::path& root)
{
    const fs::path done = root.parent_path() / "tree_complete";
    if (fs::exists(done))
        return true;
    for (int f = 0; f < folder_count; ++f) {
        const fs::path folder = root / ("folder" + std::to_string(10000 + f));
        fs::create_directories(folder);
        for (int i = 0; i < files_per_folder; ++i)
            std::ofstream(folder / ("file" + std::to_string(1000 + i)));
    }
    std::ofstream(done) << "x";
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vemi::platform::application loop(argc, argv);
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vemi_find_files_bench";
    const fs::path root = work / "tree";
    fs::create_directories(root);
    if (!make_tree(root))
        return 1;
    auto app = std::make_shared<bench_application>();
    const std::string find_command = "find '" + root.string() + "' -type f > /dev/null";

    std::size_t found = 0;
    const auto walk_once = [&] {
        std::list<std::wstring> out;
        vemi::dial_database_page_type_toolbar_find_files dialog(app);
        dialog.set_folder(root.wstring());
        dialog.set_result_list(&out);
        const auto start = clock_type::now();
        dialog.do_modal_with_font(vemi::dial_database_page_type_toolbar_find_files::template_id, {}, L"", 8);
        const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
        found = out.size();
        return seconds;
    };
    const auto find_once = [&] {
        const auto start = clock_type::now();
        if (std::system(find_command.c_str()) != 0)
            std::fprintf(stderr, "find failed\n");
        return std::chrono::duration<double>(clock_type::now() - start).count();
    };

    walk_once(); // warm the cache
    find_once();
    std::vector<double> ours, theirs;
    for (int run = 0; run < 5; ++run) {
        ours.push_back(walk_once());
        theirs.push_back(find_once());
    }
    const double a = median(ours);
    const double b = median(theirs);
    std::printf("files found: %zu (expected %d)\n", found, folder_count * files_per_folder);
    std::printf("find-files dialog: %.3f s   find -type f: %.3f s   ratio %.2f (limit 1.50) %s\n", a, b, a / b,
                a <= 1.5 * b ? "ok" : "TOO SLOW");
    return found == std::size_t(folder_count * files_per_folder) ? 0 : 1;
}
