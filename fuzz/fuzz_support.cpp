/*
 * Supplies the single application every fuzz target runs against: a stub whose localisation table
 * holds three character set names, whose temporary folder is the scratch folder, and whose DICOM
 * manager is made after the application so that it can be handed the application itself. The
 * application and the folder are each built once in function-local statics. The folder is named by
 * the process id under TMPDIR or /tmp and is removed at exit. A second scratch write with the same
 * suffix replaces the first.
 */
#include "fuzz_support.h"

#include "core/application.h"
#include "core/runtime/file.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "dicom/codec/dicom_codecs.h"
#include "dicom/dicom_manager.h"
#include "dicom/toolkit_guard.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vemi::fuzz {

namespace {

class fuzz_application_impl : public application
{
public:
    fuzz_application_impl()
        : m_table(localisation_table::map_type{{"DICOM_CHARSET_DEFAULT", L"Default"},
                                               {"DICOM_CHARSET_LATIN1", L"Latin Alphabet No. 1"},
                                               {"DICOM_CHARSET_JAPANESE", L"Japanese"}})
    {
    }
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return m_manager; }
    std::wstring get_temporary_folder() const override { return scratch_folder(); }
    std::shared_ptr<file> open_temporary_file() override
    {
        // Each try takes a new counter value, so a name already taken is passed over; after 100
        // failed tries the caller gets null.
        for (int tries = 0; tries < 100; ++tries) {
            const std::wstring path = make_temporary_path();
            if (auto made = file::create_exclusive(path))
                return made;
        }
        return nullptr;
    }
    std::wstring make_temporary_path() override
    {
        // The atomic counter gives concurrent callers distinct names, starting at VEMI1.tmp;
        // fuzz_streamed_image looks for this prefix to find leftover files.
        return (std::filesystem::path(scratch_folder()) / ("VEMI" + std::to_string(++m_counter) + ".tmp")).wstring();
    }

    // Public so that fuzz_application can set it after construction, since create_dicom_manager
    // needs the finished application.
    std::shared_ptr<dicom_manager> m_manager;

private:
    localisation_table m_table;
    std::atomic<int> m_counter{0};
};

std::filesystem::path scratch_root()
{
    const char* base = std::getenv("TMPDIR");
    std::filesystem::path root = base && *base ? base : "/tmp";
    // The process id keeps parallel fuzzing processes out of each other's folders.
    return root / ("vemi_fuzz_" + std::to_string(::getpid()));
}

} // namespace

std::shared_ptr<application> fuzz_application()
{
    static const std::shared_ptr<fuzz_application_impl> app = [] {
        register_dicom_codecs();
        set_dicom_logger(nullptr);
        auto made = std::make_shared<fuzz_application_impl>();
        made->m_manager = create_dicom_manager(made);
        // The scratch folder goes with the process.
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(scratch_root(), error);
        });
        return made;
    }();
    return app;
}

std::wstring scratch_folder()
{
    static const std::wstring folder = [] {
        std::error_code error;
        std::filesystem::create_directories(scratch_root(), error);
        return from_utf8(scratch_root().string());
    }();
    return folder;
}

std::wstring write_scratch_file(const std::uint8_t* data, std::size_t size, const char* suffix)
{
    const std::filesystem::path path = std::filesystem::path(to_utf8(scratch_folder())) / (std::string("input.") + suffix);
    // Truncation keeps the tail of a longer earlier input from following a shorter one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    return from_utf8(path.string());
}

} // namespace vemi::fuzz
