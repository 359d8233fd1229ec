// A streamed image as its source delivers it: byte 0 says how the rest is
// split into part files (below 128: one file; otherwise the last
// (byte - 128) x 16 bytes go to a second part), the rest is the first part
// file's container followed by the code stream.  The image is decoded into a
// DICOM file saved in the temporary folder and read back.

#include "fuzz_support.h"

#include "core/application.h"
#include "dicom/data/dicom_file.h"
#include "dicom/media/dicom_stream_file.h"
#include "graphics/streamed_image.h"

#include <filesystem>
#include <list>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    if (size < 1)
        return 0;
    auto app = fuzz::fuzz_application();
    const std::uint8_t split = data[0];
    ++data;
    --size;
    std::size_t second = split < 128 ? 0 : std::min<std::size_t>(size, std::size_t{split - 128u} * 16);
    std::list<std::shared_ptr<dicom_stream_file>> parts;
    auto first = std::make_shared<dicom_stream_file>(std::wstring());
    first->set_file(fuzz::write_scratch_file(data, size - second, "part1"), L"ost");
    parts.push_back(first);
    if (second > 0) {
        auto rest = std::make_shared<dicom_stream_file>(std::wstring());
        rest->set_file(fuzz::write_scratch_file(data + (size - second), second, "part2"), L"ost");
        parts.push_back(rest);
    }
    std::shared_ptr<dicom_file> result;
    int picture_size[2] = {0, 0};
    int header_size[2] = {0, 0};
    graphics::decode_streamed_image(app, result, parts, picture_size, header_size);
    if (result) {
        std::uint16_t rows = 0;
        result->get_uint16(0x00280010, rows);
        if (rows != static_cast<std::uint16_t>(picture_size[1]))
            __builtin_trap();
    }
    // Failed or released, a decoding leaves no temporary file behind.
    result.reset();
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(fuzz::scratch_folder())))
        if (entry.path().filename().string().rfind("VEMI", 0) == 0)
            __builtin_trap();
    return 0;
}
