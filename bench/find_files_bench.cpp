// The find-files dialog of the database page's import against the
// command-line `find DIR -type f`, over the same tree in the same run.
//
// Makes 100,000 empty files in 1,000 folders (once; kept for later runs),
// warms the cache, then alternates seven runs of the dialog's walk (the real
// modal dialog, offscreen, with its worker and its coalesced posts) with
// seven of the anchor, the side going first changing every round.  The
// anchor gives what the dialog gives, the list of the files' wide paths:
// find lists them, and this process reads its lines into such a list (with
// `find | wc -l` alone, the anchor made no paths: the dialog's 100,000 wide
// strings and list nodes were some half of its time, and the ratio 1.94).
// Both sides' findings are checked: every file of the tree, counted.  The
// figure is the median of the rounds' ratios in processor time (every
// thread of this process for the dialog; find, the shell and this
// process's reading for the anchor), the wall times printed beside: on a
// machine with a load of 23 on 8 cores the dialog's hand-offs between its
// worker and the GUI thread wait for a core in wall time.  The walk should
// take at most 1.5 times the anchor's processor time.  Answers as
// bench/verdict.h says.
//
// Usage: vemi_bench_find_files_bench [work folder]   (default: the temporary
// folder)

#include "bench/plain_utf8.h"
#include "bench/verdict.h"
#include "core/application.h"
#include "core/text/localisation_table.h"
#include "database/page/dial_database_page_type_toolbar_find_files.h"
#include "platform/application.h"
#include "platform/toolkit_warnings.h"

#include <algorithm>
#include <ctime>
#include <sys/resource.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

struct side_times
{
    double cpu = 0;  // seconds of processor time
    double wall = 0; // seconds
};

double process_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The processor time of the waited-for children and their own children.
double children_seconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    const auto seconds = [](const timeval& v) { return double(v.tv_sec) + double(v.tv_usec) * 1e-6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vemi::bench::verdict v;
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
    const std::string find_command = "find '" + root.string() + "' -type f";

    std::size_t found = 0;
    // Each side's processor time (every thread of this process for the
    // dialog; the shell, find and wc for the anchor), and its wall time.
    const auto walk_once = [&] {
        std::list<std::wstring> out;
        vemi::dial_database_page_type_toolbar_find_files dialog(app);
        dialog.set_folder(root.wstring());
        dialog.set_result_list(&out);
        const double cpu = process_seconds();
        const auto start = clock_type::now();
        dialog.do_modal_with_font(vemi::dial_database_page_type_toolbar_find_files::template_id, {}, L"", 8);
        const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
        found = out.size();
        return side_times{process_seconds() - cpu, seconds};
    };
    // The anchor gives the same result as the dialog: find lists the
    // files, and this process reads its lines into the same list of wide
    // paths the dialog hands over.
    long find_found = -1;
    const auto find_once = [&] {
        const double cpu = children_seconds() + process_seconds();
        const auto start = clock_type::now();
        std::list<std::wstring> out;
        FILE* listed = popen(find_command.c_str(), "r");
        std::vector<char> line(4096);
        std::wstring path;
        while (listed && std::fgets(line.data(), int(line.size()), listed)) {
            std::size_t n = std::strlen(line.data());
            if (n > 0 && line[n - 1] == '\n')
                --n;
            vemi::bench::decode_utf8(reinterpret_cast<const std::uint8_t*>(line.data()), n, path);
            out.push_back(path);
        }
        find_found = listed && pclose(listed) == 0 ? long(out.size()) : -1;
        const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
        return side_times{children_seconds() + process_seconds() - cpu, seconds};
    };
    walk_once(); // warm the cache
    find_once();
    std::vector<double> ours, theirs, ratios, ours_wall, theirs_wall, wall_ratios;
    bool counted = true;
    const long expected = long(folder_count) * files_per_folder;
    for (int run = 0; run < 7; ++run) {
        side_times a, b;
        if (run % 2 == 0) {
            a = walk_once();
            b = find_once();
        } else {
            b = find_once();
            a = walk_once();
        }
        counted = counted && long(found) == expected && find_found == expected;
        ours.push_back(a.cpu);
        theirs.push_back(b.cpu);
        ratios.push_back(a.cpu / b.cpu);
        ours_wall.push_back(a.wall);
        theirs_wall.push_back(b.wall);
        wall_ratios.push_back(a.wall / b.wall);
    }
    v.check("files found: every file of the tree, by both", counted,
            vemi::bench::format("dialog %zu, find %ld (expected %ld)", found, find_found, expected));
    v.at_most("find-files dialog / find -type f, processor time", median_of(ratios), 1.5,
              vemi::bench::format("find %.3f s, dialog %.3f s (medians of %zu); wall time find %.3f s, dialog %.3f s, "
                                  "ratio %.2f",
                                  median_of(theirs), median_of(ours), ratios.size(), median_of(theirs_wall),
                                  median_of(ours_wall), median_of(wall_ratios)));
    return v.finish(1);
}
