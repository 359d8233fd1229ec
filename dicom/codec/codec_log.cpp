#include "dicom/codec/codec_log.h"

#include "core/runtime/logger.h"

#include <mutex>
#include <string>

namespace vemi {

namespace {

std::mutex g_logger_mutex;
std::shared_ptr<logger> g_logger; // guarded by g_logger_mutex

} // namespace

void set_codec_logger(std::shared_ptr<logger> log)
{
    const std::lock_guard guard(g_logger_mutex);
    g_logger = std::move(log);
}

void codec_log(int level, std::string_view message)
{
    std::shared_ptr<logger> log;
    {
        const std::lock_guard guard(g_logger_mutex);
        log = g_logger;
    }
    if (!log)
        return;
    // The library ends its messages with a line feed; the logger adds its own.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.remove_suffix(1);
    log->write(nullptr, level, std::string(message), true);
}

} // namespace vemi
