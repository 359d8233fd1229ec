#include "dicom/toolkit_guard.h"

#include "core/runtime/logger.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcvr.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_set>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace vemi {

namespace {

std::mutex g_logger_mutex;
std::shared_ptr<logger> g_logger; // guarded by g_logger_mutex
// The appender is installed under a mutex of its own: the toolkit calls the
// appender with its own lock held, and the appender takes g_logger_mutex,
// so g_logger_mutex is never held while the toolkit's lock is taken.
std::mutex g_appender_mutex;
bool g_appender_installed = false; // guarded by g_appender_mutex

// The one gate of the toolkit's messages: a damaged file can make the toolkit
// warn for every element it reads (millions of lines for a file of zeros).
// Within a period a message already written is counted, not written again,
// and at most `lines_per_second` new lines pass each second; the next line
// written after messages were held back says how many.
class toolkit_log_limit
{
public:
    static constexpr int lines_per_second = 20;
    static constexpr std::size_t remembered = 4096;

    // True when `message` is to be written; `held` is then the number of
    // messages held back since the last line written (to be reported).
    // A new destination starts with nothing seen or held.
    void restart()
    {
        const std::lock_guard guard(m_mutex);
        m_seen.clear();
        m_period_start = m_second_start = std::chrono::steady_clock::now();
        m_lines_this_second = 0;
        m_held = 0;
    }

    bool pass(const std::string& message, std::uint64_t& held)
    {
        const std::lock_guard guard(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (now - m_period_start >= std::chrono::minutes(1) || m_seen.size() >= remembered) {
            m_period_start = now;
            m_seen.clear();
        }
        if (now - m_second_start >= std::chrono::seconds(1)) {
            m_second_start = now;
            m_lines_this_second = 0;
        }
        if (m_lines_this_second >= lines_per_second || !m_seen.insert(message).second) {
            ++m_held;
            return false;
        }
        ++m_lines_this_second;
        held = m_held;
        m_held = 0;
        return true;
    }

private:
    std::mutex m_mutex;
    std::unordered_set<std::string> m_seen;
    std::chrono::steady_clock::time_point m_period_start{};
    std::chrono::steady_clock::time_point m_second_start{};
    int m_lines_this_second = 0;
    std::uint64_t m_held = 0;
};

toolkit_log_limit g_toolkit_log_limit;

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
        const std::string line = std::string(letter) + ": " + event.getMessage().c_str();
        std::uint64_t held = 0;
        if (!g_toolkit_log_limit.pass(line, held))
            return;
        if (held > 0)
            dicom_log(log_level_warning, "(" + std::to_string(held) +
                                             " toolkit messages held back: repeated, or too many a second)");
        dicom_log(ours, line);
    }
};

// Puts the appender above in place of the toolkit's console output, once.
void install_appender(const std::lock_guard<std::mutex>&)
{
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

} // namespace

void set_dicom_logger(std::shared_ptr<logger> log)
{
    {
        const std::lock_guard guard(g_logger_mutex);
        g_logger = std::move(log);
        g_toolkit_log_limit.restart();
    }
    const std::lock_guard guard(g_appender_mutex);
    install_appender(guard);
}

void configure_toolkit_reading()
{
    static std::once_flag once;
    std::call_once(once, [] {
        dcmEnableUnknownVRConversion.set(OFTrue);
        // The toolkit's messages go through our gate in every program,
        // whether or not it has a logger yet.
        const std::lock_guard guard(g_appender_mutex);
        install_appender(guard);
    });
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
