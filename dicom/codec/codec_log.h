#pragma once

// Where the codecs of the DICOM layer write their messages: the layer's
// logger (dicom/toolkit_guard.h).  Any thread may write; without a logger
// the messages are dropped.

#include "dicom/toolkit_guard.h"

#include <memory>
#include <string_view>

namespace vemi {

inline void set_codec_logger(std::shared_ptr<logger> log)
{
    set_dicom_logger(std::move(log));
}

// `level` is one of the logger's levels (core/runtime/logger.h).
inline void codec_log(int level, std::string_view message)
{
    dicom_log(level, message);
}

} // namespace vemi
