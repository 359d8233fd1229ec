#pragma once

// Where a stream decoder thread hands a decoded streamed image: the graphic
// thread window implements it and broadcasts application event 2707 on the
// GUI thread.  Called on a decoder thread.

#include <memory>

namespace vemi {

class object;
class opened_image;

namespace graphics {

class decoded_image_receiver
{
public:
    virtual ~decoded_image_receiver() = default;
    // `owner` and `image` are the job's pair; the receiver keeps them weakly.
    virtual void post_decoded_image(const std::shared_ptr<object>& owner,
                                    const std::shared_ptr<opened_image>& image) = 0;
};

} // namespace graphics
} // namespace vemi
