// The folder scan's walk, readers and applying thread under ThreadSanitizer,
// on a tree of small folders (3 and 4 files in turn, as media exports lay
// out their series, and a file that is no DICOM file now and then): every
// reader count finds every file, in the same records, and a scan cancelled
// while its readers work ends with what it found.  The scan's own sources
// are built instrumented into the program; any race it reports fails the run.

#include "core/application.h"
#include "core/managers/node_manager.h"
#include "core/text/localisation_table.h"
#include "db/items/records.h"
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

namespace fs = std::filesystem;

const fs::path small_ct = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm";

using scan_application = vemi::test::scan_only_application;

// The image records of a scan, in their order: the study, series and image
// sequence numbers and the image's file.
std::wstring records_of(const vemi::folder_scan_result& result)
{
    std::wstring out;
    for (const auto& patient : result.patients)
        for (const auto& study : patient->children())
            for (const auto& series : study->children())
                for (const auto& image : series->children()) {
                    out += std::to_wstring(study->header().value) + L"/" + std::to_wstring(series->header().value) +
                           L"/" + std::to_wstring(image->header().value) + L" ";
                    if (const auto i = std::dynamic_pointer_cast<vemi::db::image_base>(image))
                        out += i->file_path;
                    out += L"\n";
                }
    return out;
}

} // namespace

int main()
{
    if (!fs::exists(small_ct)) {
        std::puts("folder scan threads: python3-pydicom's test files are missing, nothing checked");
        return 0;
    }
    const fs::path tree = fs::temp_directory_path() / ("vemi_tsan_scan_" + std::to_string(::getpid()));
    fs::remove_all(tree);
    int files = 0;
    for (int folder = 0; folder < 120; ++folder) {
        const fs::path series = tree / ("study" + std::to_string(folder / 10)) / ("series" + std::to_string(folder % 10));
        fs::create_directories(series);
        for (int i = 0; i < 3 + folder % 2; ++i, ++files)
            fs::copy_file(small_ct, series / ("IM" + std::to_string(i)));
        if (folder % 7 == 0)
            std::ofstream(series / "notes.txt") << "not an image\n";
    }

    auto app = std::make_shared<scan_application>();
    app->manager = vemi::create_dicom_manager(app);
    int failures = 0;
    std::wstring first_records;
    for (const int readers : {1, 2, 5, 8}) {
        vemi::folder_scan scanner(app->manager, L"F1");
        scanner.set_readers(readers);
        std::atomic<bool> cancel{false};
        const vemi::folder_scan_result result = scanner.run(tree.wstring(), cancel);
        const std::wstring records = records_of(result);
        if (first_records.empty())
            first_records = records;
        if (result.found != files || records != first_records) {
            std::fprintf(stderr, "folder scan threads: %d readers found %d of %d files%s\n", readers, result.found,
                         files, records != first_records ? ", in other records than one reader" : "");
            ++failures;
        }
    }
    {
        // Cancelled once 40 files are in, while the readers work on.
        vemi::folder_scan scanner(app->manager, L"F1");
        scanner.set_readers(8);
        std::atomic<bool> cancel{false};
        scanner.set_added([&cancel](std::int32_t found) {
            if (found == 40)
                cancel = true;
        });
        const vemi::folder_scan_result result = scanner.run(tree.wstring(), cancel);
        if (!result.cancelled || result.found < 40 || result.found > files) {
            std::fprintf(stderr, "folder scan threads: the cancelled scan ended %s with %d files\n",
                         result.cancelled ? "cancelled" : "whole", result.found);
            ++failures;
        }
    }
    fs::remove_all(tree);
    if (failures == 0)
        std::printf("folder scan threads: %d files found alike by 1, 2, 5 and 8 readers; a cancel kept its finds\n",
                    files);
    return failures == 0 ? 0 : 1;
}
