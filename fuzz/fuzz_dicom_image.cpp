// Image creation from a loaded DICOM file and a 24-bit render of frame 0,
// then of the last frame the file declares.

#include "fuzz_support.h"

#include "core/application.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/image_creation.h"
#include "platform/bitmap.h"

#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    auto app = fuzz::fuzz_application();
    auto file = app->get_dicom_manager()->create_file();
    if (!file->load(fuzz::write_scratch_file(data, size, "dcm"), 0, 0))
        return 0;
    std::string frames_text;
    file->get_element_string(frames_text, 0x00280008, "IS");
    // A missing or non-numeric frame count reads as 0, so only frame 0 is rendered.
    const long frames = std::strtol(frames_text.c_str(), nullptr, 10);
    // Frames 0 and count-1 are tried: a count of 5 renders frames 0 and 4, while a count of 1 or
    // less yields frame 0 twice, which the break stops.
    for (std::uint32_t frame : {0u, frames > 1 ? static_cast<std::uint32_t>(frames - 1) : 0u}) {
        operation_result result;
        auto image = create_dicom_image(file, frame, &result);
        // A frame that yields no image moves on to the next one.
        if (!image)
            continue;
        // Each image is rendered at both 24 and 32 bits.
        image->make_bitmap(24, 0, nullptr);
        image->make_bitmap(32, 1, nullptr);
        if (frame == 0 && frames <= 1)
            break;
    }
    return 0;
}
