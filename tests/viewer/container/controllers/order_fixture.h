#pragma once
// Images read from DICOM files written with DCMTK, for the ordering and
// dropping tests of the 2D controller.
#include "controller_2d_fixture.h"

#include "core/runtime/operation_result.h"
#include "dicom/data/dicom_file.h"
#include "entities/entities_test_support.h"
#include "support/temp_folder.h"

#include <string>

namespace vemi::viewer::testing {

struct image_files
{
    // An opened image of a file holding `values` (and a unique SOP Instance
    // UID), received completely.
    std::shared_ptr<opened_image> image(controller_world& w, test::element_values values)
    {
        const int n = ++count;
        const auto path = folder.path() / ("image" + std::to_string(n) + ".dcm");
        values.emplace(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1125.77." + std::to_string(n));
        test::write_dicom_file(path.string(), values);
        auto file = w.app->dicom->create_file();
        if (!file || !file->load(path.wstring(), 0, 0))
            return nullptr;
        auto i = opened_image::create();
        i->set_file(file, 1, -1, -1, 0);
        i->set_status(operation_result{0, 0, {}});
        return i;
    }

    // A received series of the images.
    static std::shared_ptr<opened_series> series(const std::vector<std::shared_ptr<opened_image>>& images)
    {
        auto s = opened_series::create();
        for (std::size_t k = 0; k < images.size(); ++k)
            s->set_image(images[k], int(k), int(images.size()));
        s->set_status({0, 0, L""});
        return s;
    }

    test::temp_folder folder;
    int count = 0;
};

} // namespace vemi::viewer::testing
