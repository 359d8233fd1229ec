/*
 * Gives image_region an out-of-line virtual destructor.
 */
#include "dicom/data/image_region.h"

namespace vemi {

image_region::~image_region() = default;

} // namespace vemi
