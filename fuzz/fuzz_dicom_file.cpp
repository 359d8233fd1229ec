// DICOM file loading, then a walk over every element of the meta header and
// the data set: names, VRs, texts decoded with the file's own character set,
// the raw short texts, the image geometry and the pixel-data queries.

#include "fuzz_support.h"

#include "core/application.h"
#include "core/values/date_time.h"
#include "dicom/data/dicom_file.h"
#include "dicom/data/image_region.h"
#include "dicom/dicom_manager.h"

#include <list>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    auto app = fuzz::fuzz_application();
    auto& manager = *app->get_dicom_manager();
    auto file = manager.create_file();
    // The input is loaded from a scratch .dcm file holding it; a failed load ends the run.
    if (!file->load(fuzz::write_scratch_file(data, size, "dcm"), 0, 0))
        return 0;

    std::string charset;
    // The character set is read once, before the walk, so that each element's text decodes under
    // the file's own set.
    file->get_element_string(charset, 0x00080005, "CS");
    // The element walk runs under the file's lock, which is released before the geometry and pixel
    // queries.
    file->lock();
    for (int container : {0, 1}) {
        dicom_element_handle element = nullptr;
        // The guard caps each container's walk at 10000 elements, so a chain that never ends still
        // returns.
        int guard = 0;
        while ((element = file->next_element(container, element, nullptr, nullptr, nullptr)) != nullptr &&
               guard++ < 10000) {
            std::uint32_t tag = 0;
            std::wstring vr;
            std::uint32_t vm = 0;
            file->next_element(container, element, &tag, &vr, &vm);
            std::wstring text;
            std::string raw;
            // The wide character-set name is made by widening each byte as it stands.
            file->get_element_text_w(text, element, std::wstring(charset.begin(), charset.end()));
            file->get_element_text_utf8(raw, element, charset);
            file->get_short_element_text(raw, element);
            manager.get_tag_vr(tag);
            manager.get_tag_name(tag);
        }
    }
    file->unlock();

    // All results are ignored: the run only has to finish without a crash or sanitizer report.
    std::list<std::shared_ptr<image_region>> regions;
    file->get_image_geometry(regions);
    file->has_pixel_data();
    file->has_pixel_element();
    std::uint64_t first = 0, end = 0;
    file->locate_pixel_data(&first, &end);
    std::string value;
    for (std::uint32_t tag : {0x00020010u, 0x00280008u, 0x00100010u, 0x00080020u, 0x00281050u})
        file->get_element_string(value, tag, "");
    core::date_time date;
    file->get_date(0x00080020, date);
    std::int32_t h = 0, m = 0, s = 0, us = 0;
    file->get_time(0x00080030, &h, &m, &s, &us);
    file->get_sequence_item(0x52009229, 0);
    return 0;
}
