// The find-files walk under ThreadSanitizer, in the dialog's pattern: a
// worker walks and appends to the list while the GUI side reads the progress
// under the lock and sets the cancel flag; the list is read after the join.
// Built with -fsanitize=thread; a race makes the program fail.

#include "database/page/find_files_walk.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>
#include <string>
#include <thread>

int main()
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/vemi_tsan_walk_XXXXXX";
    if (!::mkdtemp(pattern))
        return 2;
    const fs::path root = pattern;
    for (int d = 0; d < 20; ++d) {
        fs::create_directories(root / std::to_string(d));
        for (int f = 0; f < 100; ++f)
            std::ofstream(root / std::to_string(d) / std::to_string(f));
    }
    int failures = 0;
    for (int round = 0; round < 2; ++round) {
        std::list<std::wstring> out;
        std::atomic<int> cancel{0};
        std::mutex lock;
        int found = 0;
        std::wstring current;
        std::thread worker([&] {
            vemi::walk_folder(
                root.wstring(), out, cancel,
                [&](const std::wstring& folder) {
                    std::lock_guard<std::mutex> hold(lock);
                    current = folder;
                },
                [&] {
                    std::lock_guard<std::mutex> hold(lock);
                    ++found;
                });
        });
        for (bool done = false; !done;) {
            std::lock_guard<std::mutex> hold(lock);
            (void)current.size();
            if (round == 1 && found >= 500)
                cancel.store(1);
            done = found >= 2000 || (round == 1 && cancel.load());
        }
        worker.join();
        const std::size_t expected_min = round == 0 ? 2000 : 500;
        if (out.size() < expected_min || int(out.size()) != found)
            ++failures;
        std::printf("round %d: %zu files\n", round, out.size());
    }
    fs::remove_all(root);
    return failures == 0 ? 0 : 1;
}
