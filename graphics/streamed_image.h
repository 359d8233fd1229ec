#pragma once

// Decoding of a streamed image: the first part file holds a small container
// (version, DICOM header, stage table and the start of a raw JPEG 2000 code
// stream), the further parts the rest of the code stream.  The decoder takes
// whatever code stream has arrived, decodes it at the best resolution and
// number of quality layers the received bytes allow, and gives a complete
// DICOM file (Explicit VR Little Endian, uncompressed pixel data) saved in
// the application's temporary folder and deleted with its dicom_file.

#include <list>
#include <memory>

namespace vemi {

class application;
class dicom_file;
class dicom_stream_file;

namespace graphics {

// `out` is emptied first and receives the result, or stays empty on any
// failure (malformed container, short read, no picture decoded, a picture
// that does not fit the header, failed save or reload); on failure no
// temporary file is left.  `picture_size` (two ints, when given) receives
// the decoded width and height with a result; `header_size` (two ints, when
// given) the header's Columns and Rows (an absent value leaves its int).
// The header must give Samples per Pixel 1 or 3.  Any thread; no shared
// state.
void decode_streamed_image(const std::shared_ptr<application>& app, std::shared_ptr<dicom_file>& out,
                           const std::list<std::shared_ptr<dicom_stream_file>>& parts, int* picture_size = nullptr,
                           int* header_size = nullptr);

} // namespace graphics
} // namespace vemi
