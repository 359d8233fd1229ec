#pragma once

#include "sources/command_file_host.h"

#include <memory>

namespace vemi {

class application;

// The application's side of the command-file control: the busy test (the
// application's modal state, or a window owned by the main window up), the
// main window's show state, and closing what is open.  Holds the application
// weakly.  GUI thread.
class command_file_shell final : public command_file_host
{
public:
    explicit command_file_shell(const std::shared_ptr<application>& app) : m_application(app) {}

    bool is_busy() override;
    void show_main_window(const std::wstring& state) override;
    // Closes every opened patient; false when one refused.
    bool close_entities(int force) override;

private:
    std::weak_ptr<application> m_application;
};

} // namespace vemi
