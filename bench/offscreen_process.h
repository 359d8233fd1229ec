#pragma once

// A benchmark's process set up as the program sets itself up, with the
// toolkit's application on the offscreen platform: the sessions' graphic
// managers make windows.

#include "core/runtime/process_heap.h"
#include "dicom/codec/dicom_codecs.h"
#include "platform/application.h"

#include <cstdlib>

namespace vemi::bench {

class offscreen_process
{
public:
    explicit offscreen_process(char* program)
        : arguments_{program, nullptr}, application_(prepared(count_), arguments_)
    {
    }

private:
    // As the program sets its heap up: a frame's decoding buffers, freed
    // and made again for the next frame, are not faulted in afresh each
    // time; then the codecs, and the offscreen platform unless the caller's
    // environment names another.
    static int& prepared(int& count)
    {
        vemi::core::hold_large_blocks_in_heap();
        vemi::register_dicom_codecs();
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return count;
    }

    int count_ = 1;
    char* arguments_[2];
    vemi::platform::application application_;
};

} // namespace vemi::bench
