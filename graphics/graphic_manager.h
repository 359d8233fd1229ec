#pragma once

#include "core/object.h"

#include <list>
#include <memory>

namespace vemi {

class dicom_file;
class dicom_stream_file;
class opened_image;
class opened_series;

// What the application core asks of the graphic manager for streamed
// images.  The graphics subsystem implements it; the answers here are the
// neutral ones (nothing decoded, nothing queued).
class graphic_manager : public base
{
public:
    using base::base;

    // Decodes the first part of a streamed image (`parts` holds that one
    // part) into a DICOM file and gives its width and height; empty when
    // nothing was decoded.  Any thread.
    virtual std::shared_ptr<dicom_file> decode_streamed_image(
        const std::list<std::shared_ptr<dicom_stream_file>>& /*parts*/, int& width, int& height)
    {
        width = 0;
        height = 0;
        return nullptr;
    }
    // Hands the image to a stream decoder thread for its newly arrived
    // parts (into the high-priority queue when `high_priority` is not 0).
    // Answers 1 when queued.  GUI thread.
    virtual int queue_stream_decoding(const std::shared_ptr<opened_series>& /*series*/,
                                      const std::shared_ptr<opened_image>& /*image*/, int /*high_priority*/)
    {
        return 0;
    }
};

} // namespace vemi
