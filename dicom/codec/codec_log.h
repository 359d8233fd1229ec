#pragma once

// Where the codecs of the DICOM layer write their messages: the logger handed
// to register_dicom_codecs.  Any thread may write; without a logger the
// messages are dropped.

#include <memory>
#include <string_view>

namespace vemi {

class logger;

void set_codec_logger(std::shared_ptr<logger> log);
// `level` is one of the logger's levels (core/runtime/logger.h).
void codec_log(int level, std::string_view message);

} // namespace vemi
