// The find-files dialog of the database page's import against the
// command-line `find DIR -type f`, over the same tree in the same run.
//
// Makes 100,000 empty files in 1,000 folders (once; kept for later runs),
// warms the cache, then alternates five runs of the dialog's walk (the real
// modal dialog, offscreen, with its worker and its coalesced posts) with five
// of `find DIR -type f | wc -l`, the side going first changing every round,
// and prints both medians and the median of the rounds' ratios.  Both sides'
// findings are checked: every file of the tree, counted.  The walk should
// take at most 1.5 times as long as find.  Answers as bench/verdict.h says.
//
// Usage: vemi_bench_find_files_bench [work folder]   (default: the temporary
// folder)

#include "bench/verdict.h"
#include "core/application.h"
#include "core/text/localisation_table.h"
#include "database/page/dial_database_page_type_toolbar_find_files.h"
#include "platform/application.h"
#include "platform/toolkit_warnings.h"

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

using vemi::bench::median_of;

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vemi::platform::application loop(argc, argv);
    // The display plugin without a screen says so whenever a window is
    // raised: filtered as in the tests, any other warning still shows.
    vemi::platform::watch_drawing_warnings({});
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vemi_find_files_bench";
    const fs::path root = work / "tree";
    fs::create_directories(root);
    if (!make_tree(root)) {
        std::printf("NOT MEASURED: the tree could not be made\n");
        return 2;
    }
    auto app = std::make_shared<bench_application>();
    const std::string find_command = "find '" + root.string() + "' -type f | wc -l";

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
    long find_found = -1;
    const auto find_once = [&] {
        const auto start = clock_type::now();
        FILE* out = popen(find_command.c_str(), "r");
        find_found = -1;
        if (!out || std::fscanf(out, "%ld", &find_found) != 1)
            find_found = -1;
        if (out && pclose(out) != 0)
            find_found = -1;
        return std::chrono::duration<double>(clock_type::now() - start).count();
    };

    walk_once(); // warm the cache
    find_once();
    std::vector<double> ours, theirs, ratios;
    bool counted = true;
    const long expected = long(folder_count) * files_per_folder;
    for (int run = 0; run < 5; ++run) {
        double a = 0, b = 0;
        if (run % 2 == 0) {
            a = walk_once();
            b = find_once();
        } else {
            b = find_once();
            a = walk_once();
        }
        counted = counted && long(found) == expected && find_found == expected;
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    vemi::bench::verdict v;
    v.check("files found: every file of the tree, by both", counted,
            vemi::bench::format("dialog %zu, find %ld (expected %ld)", found, find_found, expected));
    v.at_most("find-files dialog / find -type f (median of rounds)", median_of(ratios), 1.5,
              vemi::bench::format("find %.3f s, dialog %.3f s (medians of %zu)", median_of(theirs), median_of(ours),
                                  ratios.size()));
    return v.finish(1);
}
