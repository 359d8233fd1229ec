#pragma once

struct AVFormatContext;

namespace vemi::graphics::video {

class fragment_reader;

// A container opened over `reader` (which must outlive it) through a custom
// input of 32,768 bytes, with its streams' information found; null when the
// stream is not one the codec library can read.
AVFormatContext* open_fragment_container(fragment_reader& reader);
// Closes the container and its custom input; null afterwards.
void close_fragment_container(AVFormatContext*& container);

} // namespace vemi::graphics::video
