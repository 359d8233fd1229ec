// A folder scan of busy headers (a preamble, "DICM", then zeros: downloads
// cut short) cancelled while its readers parse them, and the program ending
// at once, as a user who cancels and quits does.  Built with
// AddressSanitizer over the scan's own sources and the toolkit's log guard:
// a reader still parsing after the program's statics are gone is reported
// as a use after free and fails the run.

#include "core/application.h"
#include "core/managers/node_manager.h"
#include "core/text/localisation_table.h"
#include "dicom/dicom_manager.h"
#include "sources/folder/folder_scan.h"
#include "tests/support/scan_application.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using scan_application = vemi::test::scan_only_application;

} // namespace

int main()
{
    namespace fs = std::filesystem;
    const fs::path busy = fs::temp_directory_path() / ("vemi_asan_busy_" + std::to_string(::getpid()));
    fs::remove_all(busy);
    fs::create_directories(busy);
    for (int i = 0; i < 4; ++i) {
        const fs::path path = busy / ("busy" + std::to_string(i) + ".dcm");
        {
            std::ofstream out(path, std::ios::binary);
            out << std::string(128, '\0') << "DICM";
        }
        fs::resize_file(path, std::uintmax_t{3} << 30);
    }

    auto app = std::make_shared<scan_application>();
    app->manager = vemi::create_dicom_manager(app);
    vemi::folder_scan scanner(app->manager, L"F1");
    scanner.set_readers(4);
    std::atomic<bool> cancel{false};
    int progress_calls = 0;
    // The first report comes with the walk; by the second (at least 100 ms
    // on) the readers are in their files.
    scanner.set_progress([&](const std::wstring&, std::int32_t) {
        if (++progress_calls == 2)
            cancel = true;
    });
    const vemi::folder_scan_result result = scanner.run(busy.wstring(), cancel);
    // The files go while any reader may still hold them open; the program
    // then ends without waiting for anything.
    fs::remove_all(busy);
    if (!result.cancelled || result.found != 0) {
        std::fprintf(stderr, "folder scan exit: the scan was not cancelled (found %d)\n", result.found);
        return 1;
    }
    std::puts("folder scan exit: cancelled, ending now");
    return 0;
}
