// The report window's commands over the serving connection, the user's
// answers given through the window's message boxes: leaving an edited
// report, saving, completing, signing in again and deleting.

#include "core/runtime/status_codes.h"
#include "db/xml/xml_pdoc.h"
#include "report_window_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace vemi::report_testing {
namespace {

const wchar_t* const leave_question = L"The report has been modified.\nDo you want to save it?";

// The findings as the report's stored "data.xml" holds them.
std::wstring stored_findings(report_window_fixture& f, const std::shared_ptr<db::report_base>& report)
{
    std::shared_ptr<xml::pdoc> stored;
    f.manager->load_report_data(stored, f.patient, report);
    const auto data = stored ? stored->get_dictionary(L"Data") : nullptr;
    return data ? data->get_string(L"OSELT_FINDINGS") : L"(none)";
}

std::wstring shown_findings(report_window_fixture& f)
{
    std::wstring text;
    f.window->page_binding.get_element_text(L"OSELT_FINDINGS", text);
    return text;
}

// Report "R1" shown on its edit page, its "data.xml" what the page shows.
std::shared_ptr<db::report_base> open_stored_report(report_window_fixture& f)
{
    const auto report = f.registered(L"R1", 0);
    EXPECT_TRUE(f.window->set_study(f.study, false));
    EXPECT_TRUE(f.loaded_in(report_mode_editing));
    EXPECT_EQ(f.manager->save_report_data(f.patient, report, f.window->read_page_data()), 0);
    return report;
}

// Report "R1" of the template "BUSY", whose page never answers (its load
// function loops), shown on its edit page.
void open_busy_report(report_window_fixture& f, std::shared_ptr<db::report_base>& report)
{
    f.manager->update_template(f.conn, f.template_of(L"BUSY", L"1.0"), 1);
    report = f.registered(L"R1", 0);
    report->template_id() = L"BUSY";
    f.manager->update_report(f.patient, report, 1);
    ASSERT_TRUE(f.window->set_study(f.study, false));
    ASSERT_TRUE(f.loaded_in(report_mode_editing));
}

TEST(report_window_commands, leaving_an_edited_report_saves_drops_or_stays_as_answered)
{
    const struct
    {
        const char* what;
        bool typed;
        int answer;
        int result;
        std::size_t questions;
        std::size_t sent;
        const wchar_t* stored;
    } cases[] = {
        {"unchanged page: nothing asked", false, 0, 1, 0, 0, L"No change."},
        {"save", true, 1, 1, 1, 1, L"Worse."},
        {"don't save", true, 2, 1, 1, 0, L"No change."},
        {"cancel", true, 3, 0, 1, 0, L"No change."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        report_window_fixture f;
        const auto report = open_stored_report(f);
        ASSERT_EQ(shown_findings(f), L"No change.");
        if (c.typed) {
            ASSERT_TRUE(f.window->page_binding.set_element_text(L"OSELT_FINDINGS", L"Worse."));
        }
        f.window->answers = {c.answer};
        EXPECT_EQ(f.window->confirm_leave_report(), c.result);
        ASSERT_EQ(f.window->asked.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(f.window->asked[0].text, leave_question);
            EXPECT_EQ(f.window->asked[0].button1, L"Save");
            EXPECT_EQ(f.window->asked[0].button2, L"Don't save");
            EXPECT_EQ(f.window->asked[0].button3, L"Cancel");
        }
        EXPECT_EQ(f.conn->sent(L"modify report").size(), c.sent);
        EXPECT_EQ(stored_findings(f, report), c.stored);
        // Cancel keeps the edit; the others end on the page of the stored data.
        if (c.answer == 3) {
            EXPECT_EQ(shown_findings(f), L"Worse.");
        } else {
            ASSERT_TRUE(f.loaded_in(report_mode_editing));
            EXPECT_EQ(shown_findings(f), c.stored);
        }
    }
}

// Text holding half a surrogate pair before a control character (a page's
// script, or a paste, may put it there; JSON.stringify writes it so) is read
// back whole, the half as U+FFFD: leaving asks, and Save keeps the text,
// the control left out (the data file cannot hold it).
TEST(report_window_commands, text_with_half_a_surrogate_pair_is_asked_for_and_saved)
{
    report_window_fixture f;
    const auto report = open_stored_report(f);
    ASSERT_TRUE(f.window->page_binding.set_element_text(L"OSELT_FINDINGS", L"Worse \xD83D\x01 still."));
    f.window->answers = {1};
    EXPECT_EQ(f.window->confirm_leave_report(), 1);
    ASSERT_EQ(f.window->asked.size(), 1u);
    EXPECT_EQ(f.window->asked[0].text, leave_question);
    EXPECT_EQ(f.conn->sent(L"modify report").size(), 1u);
    EXPECT_EQ(stored_findings(f, report), L"Worse \xFFFD still.");
    ASSERT_TRUE(f.loaded_in(report_mode_editing));
    EXPECT_EQ(shown_findings(f), L"Worse \xFFFD still.");
}

// A page that cannot be read (its load function never ends, so it answers
// nothing) may hold edits: leaving it asks.  Cancel stays on the report;
// Save tells the time-out and asks again; Don't save leaves.  Nothing is
// sent, and the stored data stays.
TEST(report_window_commands, leaving_a_page_that_cannot_be_read_asks_and_the_user_can_stay)
{
    const struct
    {
        const char* what;
        std::vector<int> answers;
        int result;
        std::vector<const wchar_t*> asked;
    } cases[] = {
        {"cancel", {3}, 0, {leave_question}},
        {"save, then cancel", {1, 0, 3}, 0,
         {leave_question, L"A timeout has occurred. The report may not have been saved.", leave_question}},
        {"don't save", {2}, 1, {leave_question}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        report_window_fixture f;
        std::shared_ptr<db::report_base> report;
        ASSERT_NO_FATAL_FAILURE(open_busy_report(f, report));
        ASSERT_FALSE(f.window->page_binding.page_answers());
        f.window->answers = {c.answers.begin(), c.answers.end()};
        EXPECT_EQ(f.window->confirm_leave_report(), c.result);
        ASSERT_EQ(f.window->asked.size(), c.asked.size());
        for (std::size_t i = 0; i < c.asked.size(); ++i)
            EXPECT_EQ(f.window->asked[i].text, c.asked[i]) << i;
        EXPECT_EQ(f.window->current_report, report);
        if (c.result == 0) {
            EXPECT_EQ(f.window->mode, report_mode_editing);
            EXPECT_EQ(f.window->page_loaded, 1);
        }
        EXPECT_TRUE(f.conn->sent(L"modify report").empty());
        EXPECT_EQ(stored_findings(f, report), L"No change.");
    }
}

TEST(report_window_commands, a_new_report_always_asks_and_dont_save_unregisters_it)
{
    report_window_fixture f;
    const auto report = f.registered(L"N1", -1);
    ASSERT_TRUE(f.window->set_study(f.study, false));
    ASSERT_TRUE(f.loaded_in(report_mode_editing));
    f.window->answers = {2};
    EXPECT_EQ(f.window->confirm_leave_report(), 1);
    ASSERT_EQ(f.window->asked.size(), 1u);
    EXPECT_EQ(f.window->asked[0].text, leave_question);
    EXPECT_TRUE(f.window->reports.empty());
    EXPECT_EQ(f.window->mode, report_mode_ready);
    report_manager::report_list left;
    f.manager->get_reports(f.patient, f.study, left);
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(f.conn->sent(L"import report").empty());
}

TEST(report_window_commands, complete_reads_back_and_a_time_out_keeps_the_status_and_the_data)
{
    report_window_fixture f;
    const auto report = open_stored_report(f);
    ASSERT_TRUE(f.window->page_binding.set_element_text(L"OSELT_FINDINGS", L"Worse."));
    f.conn->answers[L"modify report"] = {response_failure, GEN_ERR_TIMEOUT, {}, false};
    f.window->save_report(1);
    ASSERT_EQ(f.window->asked.size(), 1u);
    EXPECT_EQ(f.window->asked[0].text, L"A timeout has occurred. The report may not have been saved.");
    EXPECT_EQ(f.window->asked[0].button1, L"OK");
    EXPECT_EQ(f.window->asked[0].button2, L"");
    EXPECT_EQ(report->status, 0);
    EXPECT_EQ(stored_findings(f, report), L"No change.");
    EXPECT_EQ(f.window->mode, report_mode_editing);
    EXPECT_EQ(shown_findings(f), L"Worse.");

    // Completed: the read page, only Modify, Verify and Print; Modify opens
    // the edit page again without sending anything.
    f.conn->answers.erase(L"modify report");
    f.window->save_report(1);
    EXPECT_EQ(f.window->asked.size(), 1u);
    EXPECT_EQ(report->status, 1);
    EXPECT_EQ(stored_findings(f, report), L"Worse.");
    ASSERT_TRUE(f.loaded_in(report_mode_reading));
    EXPECT_EQ(f.item_text(1), L"Status: Completed");
    EXPECT_EQ(f.enabled_buttons(), "245");
    f.window->save_report(1); // not allowed on a completed report
    EXPECT_EQ(f.conn->sent(L"modify report").size(), 2u);
    f.window->save_or_modify();
    EXPECT_EQ(report->status, 0);
    ASSERT_TRUE(f.loaded_in(report_mode_editing));
    EXPECT_EQ(f.item_text(1), L"Status: Editing");
    EXPECT_EQ(f.enabled_buttons(), "2345");
    EXPECT_EQ(f.conn->sent(L"modify report").size(), 2u);
}

// A template whose page never answers (its load function loops): Save tells
// the user of the time-out and sends nothing, at the cost of one wait.
TEST(report_window_commands, saving_a_page_that_never_answers_tells_the_time_out)
{
    report_window_fixture f;
    std::shared_ptr<db::report_base> report;
    ASSERT_NO_FATAL_FAILURE(open_busy_report(f, report));
    EXPECT_FALSE(f.window->page_binding.page_answers());
    f.window->save_report(0);
    ASSERT_EQ(f.window->asked.size(), 1u);
    EXPECT_EQ(f.window->asked[0].text, L"A timeout has occurred. The report may not have been saved.");
    EXPECT_TRUE(f.conn->sent(L"modify report").empty());
}

// A source node whose sign-in succeeds and lets the next request through.
class signing_node final : public node_base
{
public:
    signing_node(report_fixture& f)
        : node_base(f.app, std::weak_ptr<node_type>(), L"", L"Signing source", L"SRC", f.conn), m_fixture(f)
    {
    }
    operation_result get_result_a(std::intptr_t, std::intptr_t) override
    {
        ++sign_ins;
        m_fixture.conn->answers.erase(L"modify report");
        return {0, 0, {}};
    }
    int sign_ins = 0;

private:
    report_fixture& m_fixture;
};

TEST(report_window_commands, an_expired_session_signs_in_and_saves_again)
{
    report_window_fixture f;
    const auto source = std::make_shared<signing_node>(f);
    f.patient->set_source_node(source);
    const auto report = open_stored_report(f);
    ASSERT_TRUE(f.window->page_binding.set_element_text(L"OSELT_FINDINGS", L"Worse."));
    f.conn->answers[L"modify report"] = {response_failure, GEN_ERR_INVALID_SESSION, {}, false};
    f.window->answers = {1};
    f.window->save_report(0);
    ASSERT_EQ(f.window->asked.size(), 1u);
    EXPECT_NE(f.window->asked[0].text.find(L"Failed to modify the item."), std::wstring::npos);
    EXPECT_NE(f.window->asked[0].text.find(L"Your session has expired and you need to sign in again."),
              std::wstring::npos);
    EXPECT_EQ(f.window->asked[0].button1, L"Sign in");
    EXPECT_EQ(f.window->asked[0].button2, L"Cancel");
    EXPECT_EQ(source->sign_ins, 1);
    EXPECT_EQ(f.conn->sent(L"modify report").size(), 2u);
    EXPECT_EQ(stored_findings(f, report), L"Worse.");
    EXPECT_EQ(report->status, 0);
    f.patient->set_source_node(f.source);
}

TEST(report_window_commands, deleting_shows_the_last_report_left_and_then_ready)
{
    report_window_fixture f;
    const auto first = f.registered(L"R1", 0);
    const auto second = f.registered(L"R2", 0);
    second->creation_date().set_date(2030, 1, 1);
    ASSERT_TRUE(f.window->set_study(f.study, false));
    ASSERT_EQ(f.window->current_report, second);

    f.window->answers = {2}; // Cancel
    f.window->delete_report();
    EXPECT_TRUE(f.conn->sent(L"delete report").empty());
    EXPECT_EQ(f.window->reports.size(), 2u);

    f.window->answers = {1};
    f.window->delete_report();
    ASSERT_EQ(f.window->asked.size(), 2u);
    EXPECT_EQ(f.window->asked[1].text, L"Do you really want to delete this report?");
    EXPECT_EQ(f.window->asked[1].button1, L"Delete");
    EXPECT_EQ(f.conn->sent(L"delete report").size(), 1u);
    EXPECT_EQ(f.window->reports, std::list<std::shared_ptr<db::report_base>>{first});
    EXPECT_EQ(f.window->current_report, first);
    EXPECT_EQ(f.window->get_selected_report(), first);

    f.window->answers = {1};
    f.window->delete_report();
    EXPECT_EQ(f.conn->sent(L"delete report").size(), 2u);
    EXPECT_TRUE(f.window->reports.empty());
    EXPECT_FALSE(f.window->current_report);
    EXPECT_EQ(f.window->mode, report_mode_ready);
    EXPECT_EQ(f.item_text(1), L"Status: Ready");
}

TEST(report_window_commands, a_new_report_saved_takes_the_sources_record_in_its_place)
{
    report_window_fixture f;
    const auto older = f.registered(L"R1", 0);
    const auto report = f.registered(L"N1", -1);
    report->creation_date().set_date(2030, 1, 1);
    ASSERT_TRUE(f.window->set_study(f.study, false));
    ASSERT_TRUE(f.loaded_in(report_mode_editing));
    ASSERT_TRUE(f.window->page_binding.set_element_text(L"OSELT_FINDINGS", L"First words."));
    f.window->save_report(0);
    EXPECT_TRUE(f.window->asked.empty());
    ASSERT_EQ(f.conn->sent(L"import report").size(), 1u);
    ASSERT_TRUE(f.window->current_report);
    EXPECT_EQ(f.window->current_report->header().id, L"STORED-N1");
    EXPECT_EQ(f.window->reports.back(), f.window->current_report);
    EXPECT_EQ(f.window->reports.front(), older);
    EXPECT_EQ(f.window->get_selected_report(), f.window->current_report);
    ASSERT_TRUE(f.loaded_in(report_mode_editing));
    EXPECT_EQ(shown_findings(f), L"First words.");
}

} // namespace
} // namespace vemi::report_testing
