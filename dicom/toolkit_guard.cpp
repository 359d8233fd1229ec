#include "dicom/toolkit_guard.h"

#include "core/runtime/logger.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcvr.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace vemi {

namespace {

std::mutex g_logger_mutex;
std::shared_ptr<logger> g_logger; // guarded by g_logger_mutex
bool g_appender_installed = false; // guarded by g_logger_mutex

// Sends the toolkit's log events to the layer's logger instead of standard
// error, in the toolkit's own short form ("W: DcmMetaInfo: ...").
class toolkit_log_appender final : public dcmtk::log4cplus::Appender
{
public:
    ~toolkit_log_appender() override { destructorImpl(); }
    void close() override { closed = true; }

protected:
    void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override
    {
        const int level = event.getLogLevel();
        const char* letter = "I";
        int ours = log_level_info;
        if (level >= dcmtk::log4cplus::ERROR_LOG_LEVEL) {
            letter = level >= dcmtk::log4cplus::FATAL_LOG_LEVEL ? "F" : "E";
            ours = log_level_error;
        }
        else if (level >= dcmtk::log4cplus::WARN_LOG_LEVEL) {
            letter = "W";
            ours = log_level_warning;
        }
        else if (level < dcmtk::log4cplus::INFO_LOG_LEVEL) {
            letter = level < dcmtk::log4cplus::DEBUG_LOG_LEVEL ? "T" : "D";
        }
        dicom_log(ours, std::string(letter) + ": " + event.getMessage().c_str());
    }
};

} // namespace

void set_dicom_logger(std::shared_ptr<logger> log)
{
    const std::lock_guard guard(g_logger_mutex);
    g_logger = std::move(log);
    if (g_appender_installed)
        return;
    try {
        // Asking for a logger makes the toolkit configure its default console
        // output first, which is then replaced.
        (void)OFLog::getLogger("dcmtk.dcmdata");
        dcmtk::log4cplus::Logger root = dcmtk::log4cplus::Logger::getRoot();
        root.removeAllAppenders();
        root.addAppender(dcmtk::log4cplus::SharedAppenderPtr(new toolkit_log_appender));
        g_appender_installed = true;
    }
    catch (...) {
        // The toolkit keeps its own output.
    }
}

void configure_toolkit_reading()
{
    static std::once_flag once;
    std::call_once(once, [] { dcmEnableUnknownVRConversion.set(OFTrue); });
}

void dicom_log(int level, std::string_view message)
{
    std::shared_ptr<logger> log;
    {
        const std::lock_guard guard(g_logger_mutex);
        log = g_logger;
    }
    if (!log)
        return;
    // Library messages end with a line feed; the logger adds its own.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.remove_suffix(1);
    try {
        log->write(nullptr, level, std::string(message), true);
    }
    catch (...) {
        // A log line is never worth a failure of the operation.
    }
}

void log_toolkit_exception(std::string_view operation, std::exception_ptr error) noexcept
{
    try {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(error);
        }
        catch (const std::bad_alloc&) {
            what = "out of memory";
        }
        catch (const std::exception& e) {
            what = std::string(typeid(e).name()) + ": " + e.what();
        }
        catch (...) {
        }
        dicom_log(log_level_error, std::string(operation) + " failed: the library raised " + what);
    }
    catch (...) {
    }
}

} // namespace vemi
