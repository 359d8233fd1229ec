#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vemi {

class application;
class file;

// Levels of a log line and their texts: 0 INFO, 1 ERROR, 2 WARNING,
// 3 TIMEOUT, 4 REQUEST, 5 SUCCESS, 6 CANCELED; other values have no text.
enum log_level : int
{
    log_level_info = 0,
    log_level_error = 1,
    log_level_warning = 2,
    log_level_timeout = 3,
    log_level_request = 4,
    log_level_success = 5,
    log_level_canceled = 6,
};

// Context of a writer's log lines: eight texts, each kept wide and as UTF-8.
// Texts are numbered 1 to 8; the logger reads only the UTF-8 forms.
struct log_info
{
    static std::shared_ptr<log_info> create();

    // Stores text 8 (the writer's identity) in both forms.
    void set_text(const std::wstring& text);

    const std::string& utf8(int number) const { return utf8_texts[number - 1]; }

    std::array<std::wstring, 8> wide_texts;
    std::array<std::string, 8> utf8_texts;
};

// The application's logger.  Every operation is thread-safe; lock and unlock
// let a caller make several calls atomic with respect to other threads.
class logger : public std::enable_shared_from_this<logger>
{
public:
    logger() = default;
    logger(const logger&) = delete;
    logger& operator=(const logger&) = delete;

    virtual void lock() = 0;
    virtual void unlock() = 0;
    // Closes the open file and logs into `folder` from the next write on;
    // an empty folder turns logging off.  Returns 1.
    virtual int set_folder(const std::wstring& folder, const std::wstring& prefix) = 0;
    virtual std::wstring get_folder(std::wstring* prefix = nullptr) = 0;
    // Full path of the open file; empty when none is open.
    virtual std::wstring get_file_path() = 0;
    virtual void write_wide(const std::shared_ptr<log_info>* holder, int level,
                            const std::wstring& message) = 0;
    // `message` is UTF-8 when `is_utf8`, otherwise in the ANSI code page.
    // `holder` may be null or point to an empty pointer.
    virtual void write(const std::shared_ptr<log_info>* holder, int level,
                       const std::string& message, bool is_utf8) = 0;
    // Stores both values and purges at once.  Returns 1.
    virtual int set_purge(int enabled, int keep_days) = 0;
    virtual int get_purge(int* keep_days = nullptr) = 0;
    virtual int reserved_operation(int, int, int, int, int, int, int) = 0;
    virtual ~logger();
};

// The logger on plain files: one file per quarter hour, named
// <prefix>_YYYY_MM_DD_HH_Q.log in the folder, lines ended by CR LF, files
// older than the keep days deleted when a first-quarter file opens.
class ologger final : public logger
{
public:
    // Local wall-clock time; tests give their own.
    using clock = std::function<std::tm()>;

    explicit ologger(std::shared_ptr<application> app, clock now = system_local_time);
    ~ologger() override;

    void lock() override;
    void unlock() override;
    int set_folder(const std::wstring& folder, const std::wstring& prefix) override;
    std::wstring get_folder(std::wstring* prefix) override;
    std::wstring get_file_path() override;
    void write_wide(const std::shared_ptr<log_info>* holder, int level,
                    const std::wstring& message) override;
    void write(const std::shared_ptr<log_info>* holder, int level, const std::string& message,
               bool is_utf8) override;
    int set_purge(int enabled, int keep_days) override;
    int get_purge(int* keep_days) override;
    int reserved_operation(int, int, int, int, int, int, int) override;

    static std::tm system_local_time();

private:
    void purge(const std::tm& now);

    std::shared_ptr<application> m_application;
    const clock m_now;
    std::recursive_mutex m_lock;
    // All guarded by m_lock:
    int m_purge_enabled = 1;
    int m_keep_days = 7;
    std::wstring m_folder;
    std::wstring m_prefix = L"vemi_log";
    std::wstring m_current_name;
    std::shared_ptr<file> m_file;
};

} // namespace vemi
