#pragma once

// The report window over the serving connection, with its message boxes
// answered from a script.

#include "report_test_support.h"
#include "reports/dial_report.h"
#include "reports/dial_report_toolbar.h"
#include "reports/oreport_wnd.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vemi::report_testing {

// The real report window; only the question boxes are answered by the test.
class scripted_report_wnd final : public oreport_wnd_mfc
{
public:
    using oreport_wnd_mfc::oreport_wnd_mfc;

    struct question
    {
        std::wstring text, button1, button2, button3;
    };

    int show_message(const std::wstring& text, int /*default_button*/, const std::wstring& button1,
                     const std::wstring& button2, const std::wstring& button3) override
    {
        asked.push_back({text, button1, button2, button3});
        if (answers.empty())
            return 0;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<question> asked;
    std::deque<int> answers;
};

inline std::shared_ptr<report_wnd> make_scripted_report_wnd(const std::shared_ptr<application>& app)
{
    return std::make_shared<scripted_report_wnd>(app);
}

// The fixture's application with its report window made by the report
// manager (the way the program makes it) and template "TPL" offered by the
// source.
struct report_window_fixture : report_fixture
{
    report_window_fixture()
    {
        manager->update_template(conn, template_of(L"TPL", L"1.0"), 1);
        set_report_wnd_factory(&make_scripted_report_wnd);
        std::shared_ptr<report_wnd> made;
        manager->get_report_window(made);
        window = std::dynamic_pointer_cast<scripted_report_wnd>(made);
        set_report_wnd_factory(&create_report_wnd);
    }

    // A registered report of the study on template "TPL": stored ("R1" has
    // its files at the source) or new (status -1).
    std::shared_ptr<db::report_base> registered(const std::wstring& id, int status)
    {
        auto r = status == -1 ? new_report(id) : stored_report(id);
        r->status = status;
        r->template_id() = L"TPL";
        manager->update_report(patient, r, 1);
        return r;
    }

    // Runs tasks and messages until the window shows a loaded page in `mode`.
    bool loaded_in(int mode)
    {
        return run_tasks_until([&] { return window->mode == mode && window->page_loaded == 1; });
    }

    dial_report_toolbar& toolbar() const { return *window->get_report_dialog()->toolbar; }
    std::wstring item_text(int item) const { return toolbar().get_item_text(item); }
    // The enabled ones of items 2 to 5 ("2345" all).
    std::string enabled_buttons() const
    {
        std::string out;
        for (int item = 2; item <= 5; ++item)
            if (const auto* w = toolbar().item_window(item); w && w->is_enabled())
                out += static_cast<char>('0' + item);
        return out;
    }
    std::wstring error_text() const { return window->get_report_dialog()->error_panel->message.get_text(); }
    std::wstring error_button() const { return window->get_report_dialog()->error_panel->button.get_text(); }

    std::shared_ptr<scripted_report_wnd> window;
};

} // namespace vemi::report_testing
