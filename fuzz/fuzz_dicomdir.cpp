// DICOMDIR loading and the listing of its referenced files.

#include "fuzz_support.h"

#include "core/application.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"

#include <list>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    auto app = fuzz::fuzz_application();
    auto file = app->get_dicom_manager()->create_file();
    // The input is loaded from a scratch file with a dir extension; an input that will not load
    // ends the run.
    if (!file->load(fuzz::write_scratch_file(data, size, "dir"), 0, 0))
        return 0;
    std::list<std::wstring> files;
    // The referenced files are listed with the scratch folder as base, and the list is then
    // discarded.
    file->list_referenced_files(fuzz::scratch_folder(), files);
    return 0;
}
