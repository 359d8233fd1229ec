/*
 * Builds the image information with both 4x4 matrices set to identity.
 */
#include "entities/image_dicom_info.h"

#include "entities/image_region_info.h"

namespace vemi {

namespace {

void set_identity(double (&m)[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

} // namespace

image_dicom_info::image_dicom_info()
{
    set_identity(geometry_matrix);
    set_identity(override_matrix);
}

image_dicom_info::~image_dicom_info() = default;

} // namespace vemi
