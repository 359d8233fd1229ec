#pragma once

// The DICOM toolkit's codec registry as the program sets it up: JPEG (with
// the layer's JPEG 2000 codecs beside it), JPEG-LS and RLE.

#include <memory>

namespace vemi {

class logger;

// Registers every codec, once, before any DICOM file is read.  Messages of
// the JPEG 2000 codecs go to `log` (dropped when empty).  A second call
// without an unregister in between does nothing.
void register_dicom_codecs(std::shared_ptr<logger> log = {});

// Removes every codec registered above, in the same order, and releases
// their parameters.  Call it at shut-down when no thread uses the registry.
void unregister_dicom_codecs();

} // namespace vemi
