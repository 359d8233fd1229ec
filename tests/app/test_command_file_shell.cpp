// The application's answers to the command-file control.

#include "app/command_file_shell.h"

#include "core/application.h"
#include "core/text/localisation_table.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>

namespace vemi::test {
namespace {

// A stub application whose answers the test sets through its public fields; close_patients records
// whether it was given a null list, meaning every patient, and returns close_answer unchanged.
class shell_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    int is_modal_state_off() const override { return modal_off; }
    int close_patients(const std::list<std::shared_ptr<opened_patient>>* patients, int) override
    {
        all_asked = patients == nullptr;
        return close_answer;
    }
    localisation_table table{localisation_table::map_type{}};
    int modal_off = 1;
    int close_answer = 1;
    bool all_asked = false;
};

TEST(command_file_shell, busy_while_modal_and_closing_everything_as_the_application_answers)
{
    auto app = std::make_shared<shell_application>();
    // The shell gets the application's shared pointer; the final part of the test checks what it
    // answers once the test's own pointer is reset.
    command_file_shell shell(app);
    EXPECT_FALSE(shell.is_busy()) << "no modal state and no main window";
    // With the modal check returning 0 the shell reports busy, so a command file waits rather than
    // running while a modal state is on.
    app->modal_off = 0;
    EXPECT_TRUE(shell.is_busy());

    // Close code 0 reaches close_patients with a null list, which the stub records as everything
    // asked; an answer of 1 becomes true.
    EXPECT_TRUE(shell.close_entities(0));
    EXPECT_TRUE(app->all_asked);
    app->close_answer = 0;
    // The shell passes the application's answer through, so a 0 from close_patients becomes false.
    EXPECT_FALSE(shell.close_entities(1)) << "a refusal";
    shell.show_main_window(L"Maximize"); // no main window: nothing happens

    app.reset();
    EXPECT_TRUE(shell.is_busy()) << "without an application nothing may run";
    EXPECT_FALSE(shell.close_entities(0));
}

} // namespace
} // namespace vemi::test
