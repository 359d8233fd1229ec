// The local preference file's load at the program's start, at 100,000
// window-level presets (one in a hundred ids written twice, as files of
// earlier versions hold them): the file read, its repeated ids dropped and
// what it holds merged into an empty default set, then a site set of eight
// presets merged over it, as the start does.  Five runs; the median is
// judged against its limit (3 s, where a load that grows with the square of
// the items took minutes) and a miss makes it answer 1.  The merged set is
// checked to hold every id once.
//
// Usage: vemi_bench_preference_load_bench [items]   (default 100000)

#include "core/values/blob.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/window_level_base.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace vemi;
using level = db::owindow_level_base_1_0_0_0<wchar_t>;
namespace fs = std::filesystem;

constexpr double limit_seconds = 3.0;

std::shared_ptr<db::wide_preference_set> presets(int count, const std::wstring& prefix, int repeat_every)
{
    auto set = db::wide_preference_set::create();
    auto& levels = set->groups[L"WL"];
    for (int i = 0; i < count; ++i) {
        const int n = repeat_every > 0 && i % repeat_every == repeat_every - 1 ? i - 1 : i;
        levels.push_back(level::create(L"WL", L"1.0.0.0", prefix + std::to_wstring(n), L"Preset " + std::to_wstring(i)));
    }
    return set;
}

} // namespace

int main(int argc, char** argv)
{
    const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
    const fs::path folder = fs::temp_directory_path() / ("vemi_preference_load_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    if (!db::save_preference_set_file(*presets(items, L"wl_", 100), folder)) {
        std::fprintf(stderr, "the preference file could not be written in %s\n", folder.c_str());
        return 1;
    }
    const fs::path file = folder / db::local_preferences_file;
    const auto site = presets(8, L"wl_", 0);
    const auto factory = &db::create_preference_item<wchar_t>;

    std::vector<double> seconds;
    std::size_t held = 0;
    for (int run = 0; run < 5; ++run) {
        const auto began = std::chrono::steady_clock::now();
        auto defaults = db::wide_preference_set::create();
        const auto local = db::load_preference_set_file(file, factory, *defaults);
        if (!local) {
            std::fprintf(stderr, "the preference file does not read\n");
            return 1;
        }
        db::merge_preference_set(*defaults, *site, false);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        held = defaults->groups[L"WL"].size();
        std::printf("run %d: %.3f s, %zu presets\n", run + 1, seconds.back(), held);
    }
    std::error_code error;
    fs::remove_all(folder, error);

    const std::size_t expected = std::size_t(items - items / 100);
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    const bool met = median <= limit_seconds && held == expected;
    std::printf("%d items (%zu ids): median load %.3f s, limit %.1f s: %s\n", items, expected, median, limit_seconds,
                met ? "met" : "MISSED");
    if (held != expected)
        std::printf("the merged set holds %zu presets, not %zu\n", held, expected);
    return met ? 0 : 1;
}
