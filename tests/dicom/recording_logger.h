#pragma once

// A logger for the DICOM tests that keeps every line it is given.

#include "core/runtime/logger.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi::test {

// Collects the lines written to it, from any thread.
class recording_logger : public logger
{
public:
    void lock() override {}
    void unlock() override {}
    int set_folder(const std::wstring&, const std::wstring&) override { return 1; }
    std::wstring get_folder(std::wstring*) override { return {}; }
    std::wstring get_file_path() override { return {}; }
    void write_wide(const std::shared_ptr<log_info>*, int, const std::wstring&) override {}
    void write(const std::shared_ptr<log_info>*, int, const std::string& message, bool) override
    {
        const std::lock_guard guard(m_mutex);
        m_lines.push_back(message);
    }
    int set_purge(int, int) override { return 1; }
    int get_purge(int*) override { return 0; }
    int reserved_operation(int, int, int, int, int, int, int) override { return 0; }

    std::vector<std::string> lines()
    {
        const std::lock_guard guard(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines; // guarded by m_mutex
};

} // namespace vemi::test
