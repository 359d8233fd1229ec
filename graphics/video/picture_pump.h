#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vemi::platform {
class bitmap;
}

namespace vemi::graphics::video {

// Decodes every picture of a stream stored in a DICOM file as fast as it can,
// through the player's own path without its pacing: read in place over the
// listed fragments, demultiplexed on a reader thread into a packet queue
// (an attached picture queued as the player queues it)
// (held to the player's limits), decoded by a stream_decoding_state with
// `codec_threads` codec threads and converted to BGR24 by a
// picture_converter.  For benchmarks and tools.
class picture_pump
{
public:
    using picture_sink = std::function<void(const platform::bitmap& picture, double pts)>;

    // The pictures converted; -1 when the stream or its video cannot be opened.
    static int run(const std::string& utf8_path, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& fragments,
                   int codec_threads, const picture_sink& sink);
};

} // namespace vemi::graphics::video
