// The memory of `vemi` at start: the real program under a private Xvfb on an
// empty media folder ("DICOMIMG" beside the folder of its executable, with an
// empty "vemi_settings.xml"), measured once its frame is up and the process
// has settled (its resident size unchanged over two readings a second
// apart, within 60 s).  Then its resident size (VmRSS), the heap's part of
// it, its threads, and what the largest mappings hold are printed.
// The program is started several times, one after another ("runs=N",
// default 3); the target: at most 200 MB resident in every run.  The
// program's standard error is checked as well: it must say nothing.
// Answers as bench/verdict.h says (2 when a run did not come up: no
// display, no program).
// Build with -DVEMI_BUILD_BENCH=ON; it measures the `vemi` of its own build,
// or the one given as "program=PATH" (another build's, for a figure before
// a change).

#include "bench/verdict.h"
#include "e2e/x_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vemi::testing::e2e;

constexpr double target_mb = 200.0;

struct memory_figures
{
    double resident_mb = 0;
    double heap_mb = 0;
    int threads = 0;
    std::vector<std::pair<double, std::string>> largest; // resident MB of the largest mappings, by what they map
};

// A field of /proc/PID/status in kB ("VmRSS:"), or -1.
long status_field(pid_t pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

memory_figures measure_memory(pid_t pid)
{
    memory_figures f;
    f.resident_mb = double(status_field(pid, "VmRSS:")) / 1024.0;
    f.threads = int(status_field(pid, "Threads:"));
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::map<std::string, long> by_name;
    std::string line, name;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first.find('-') != std::string::npos && first.find(':') == std::string::npos) {
            std::string perms, offset, device, inode;
            words >> perms >> offset >> device >> inode;
            std::getline(words, name);
            name.erase(0, name.find_first_not_of(' '));
            if (name.empty())
                name = "(anonymous)";
        } else if (first == "Rss:") {
            long kb = 0;
            words >> kb;
            by_name[name] += kb;
        }
    }
    f.heap_mb = double(by_name["[heap]"]) / 1024.0;
    for (const auto& [what, kb] : by_name)
        f.largest.emplace_back(double(kb) / 1024.0, what);
    std::sort(f.largest.rbegin(), f.largest.rend());
    f.largest.resize(std::min<std::size_t>(f.largest.size(), 6));
    return f;
}

// One start of the program in a scratch folder; false when it did not come
// up.  `errors` gets what it wrote on standard error.
bool one_run(const fs::path& program_file, const fs::path& scratch, memory_figures& out, std::string& errors)
{
    fs::remove_all(scratch);
    const fs::path bin = scratch / "bin";
    fs::create_directories(bin);
    fs::create_directories(scratch / "DICOMIMG");
    std::error_code error;
    fs::create_hard_link(program_file, bin / "vemi", error);
    if (error)
        fs::copy_file(program_file, bin / "vemi");
    std::ofstream(bin / "vemi_settings.xml") << "<?xml version='1.0' encoding='UTF-8'?>\n<root></root>\n";
    x_display x;
    if (!x.open())
        return false;
    const fs::path errors_file = scratch / "errors.txt";
    child_process program(start_with_errors((bin / "vemi").string(), x.name, errors_file.string()));
    if (program.pid() <= 0)
        return false;
    if (!poll_until([&] { return find_window(x.display.get(), "VEMI") != 0; }, 60s))
        return false;
    long last = -1;
    const bool settled = poll_until(
        [&] {
            const long now = status_field(program.pid(), "VmRSS:");
            const bool same = now == last;
            last = now;
            if (!same)
                std::this_thread::sleep_for(1s);
            return same;
        },
        60s);
    out = measure_memory(program.pid());
    program.terminate();
    errors = read_file(errors_file.string());
    return settled && out.resident_mb > 0;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    fs::path program_file = VEMI_EXECUTABLE;
    for (int i = 1; i < argc; ++i) {
        if (!std::strncmp(argv[i], "runs=", 5))
            runs = std::max(1, std::atoi(argv[i] + 5));
        if (!std::strncmp(argv[i], "program=", 8))
            program_file = argv[i] + 8;
    }
    std::printf("program: %s\n", program_file.c_str());
    char pattern[] = "/tmp/vemi_start_memory_XXXXXX";
    if (!::mkdtemp(pattern))
        return 2;
    const fs::path scratch = fs::path(pattern) / "run";
    vemi::bench::verdict v;
    std::vector<double> resident;
    for (int run = 1; run <= runs; ++run) {
        memory_figures f;
        std::string errors;
        if (!one_run(program_file, scratch, f, errors)) {
            v.not_measured(vemi::bench::format("run %d: the program did not come up and settle", run));
            continue;
        }
        std::printf("run %d: %.1f MB resident (target %.0f), heap %.1f MB, %d threads; largest:", run, f.resident_mb,
                    target_mb, f.heap_mb, f.threads);
        for (const auto& [mb, what] : f.largest)
            std::printf(" %.1f MB %s;", mb, what.c_str());
        std::printf("\n");
        v.check(vemi::bench::format("run %d: standard error silent", run), errors.empty(), errors);
        resident.push_back(f.resident_mb);
    }
    std::error_code error;
    fs::remove_all(pattern, error);
    const double worst = resident.empty() ? 0 : *std::max_element(resident.begin(), resident.end());
    v.at_most("resident MB at start, largest of the runs", worst, target_mb,
              vemi::bench::format("%zu of %d runs came up (no anchor: a budget)", resident.size(), runs));
    return v.finish(1);
}
