// The folder scan's quick reader against the DICOM reader: whenever the quick
// reader answers for a file, the DICOM reader must load it, find its Pixel
// Data and give every value the quick reader took, byte for byte (a
// difference aborts).  The bytes are read through a descriptor, as the scan
// reads them.

#include "fuzz_support.h"

#include "core/application.h"
#include "core/text/native_path.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "sources/folder/scan_header.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    using folder_scan_parts::scan_tag;
    auto app = fuzz::fuzz_application();
    const std::wstring path = fuzz::write_scratch_file(data, size, "dcm");
    const int fd = ::open(native_path(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    static std::vector<char> buffer;
    std::atomic<bool> abandon{false};
    folder_scan_parts::scan_header header;
    const bool quick = folder_scan_parts::read_scan_header(fd, size, buffer, abandon, header);
    if (!quick) {
        ::close(fd);
        return 0;
    }
    auto file = app->get_dicom_manager()->create_file();
    const bool loaded = file->load_header_from(fd, path, &abandon);
    ::close(fd);
    if (!loaded || !file->has_pixel_data()) {
        std::fprintf(stderr, "quick reader answered for a file the DICOM reader %s\n",
                     loaded ? "finds no Pixel Data in" : "refuses");
        std::abort();
    }
    for (int i = 0; i < int(scan_tag::count); ++i) {
        const auto which = scan_tag(i);
        const auto& e = folder_scan_parts::scan_element_of(which);
        bool same = true;
        if (e.vr[0] == 'U' && e.vr[1] == 'S') {
            std::uint16_t number = 0;
            const bool present = file->get_uint16(e.tag, number);
            same = present == header.has(which) && (!present || number == header.number[i]);
        } else {
            std::string text;
            const bool present = file->get_raw_string(text, e.tag, e.vr);
            same = present == header.has(which) && (!present || text == header.text_of(which));
        }
        if (!same) {
            std::fprintf(stderr, "element %08x differs between the quick reader and the DICOM reader\n", e.tag);
            std::abort();
        }
    }
    return 0;
}
