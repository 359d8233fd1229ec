#pragma once

// Files whose uncompressed pixel data is cut short (a copy or download that
// stopped early).  The toolkit refuses such a file as a whole; this reads it
// with the pixel data shortened to the bytes present, so that the frames
// wholly in the file still show (image creation refuses the others).


class DcmFileFormat;

namespace vemi {

// Reads the regular file open on `descriptor` (with pread) into `format` when everything before its
// Pixel Data reads soundly and that last element, little-endian and of
// defined length, runs past the end of the file: its length is taken as the
// bytes present (even), the file read from memory.  No value is allocated
// beyond the bytes present.  A video (an MPEG or HEVC transfer syntax) whose
// encapsulated pixel data runs past the end of the file, or whose item
// declares more bytes than remain, is read the same way: the item cut is
// shortened to the bytes present and the items end there, so the stream plays
// up to the cut.  False, `format` unspecified, for any other file,
// for files above 2 GiB, or when the toolkit still refuses it.
bool read_cut_short_file(DcmFileFormat& format, int descriptor);

} // namespace vemi
