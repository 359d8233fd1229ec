// The database options as a window of their own, made by the factory the
// preferences window uses: the "General" tab shows the general page, a click
// on a modality check box writes "MODALITIES" and announces it, a typed
// limit is committed on Enter, and OK ends the run.  The picture goes to the
// gallery.
#include "editor_fixture.h"

#include "core/values/property_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "gui/mfc_dialog.h"
#include "platform/control_messages.h"
#include "platform/input_simulation.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "preferences/property_sets/database_options_wnd.h"
#include "preferences/property_sets/property_set_factories.h"

namespace vemi::testing {
namespace {

using namespace std::chrono_literals;
namespace dbsim = platform::simulate;

// Builds a "PS_DB_VIEWTYPES" set with a single "GENERAL" group holding the three keys the general
// page reads: MODALITIES from the caller, AUTOREFRESH at 0 and LIMIT at 500.
std::shared_ptr<db::property_set_base<wchar_t>> database_view_types(const wchar_t* modalities)
{
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_DB_VIEWTYPES",
                                                               L"Database View types");
    auto general = property_map_base<wchar_t>::create(L"GENERAL", true, -1, 0);
    general->set_string(L"MODALITIES", modalities);
    general->set_int(L"AUTOREFRESH", 0);
    general->set_int(L"LIMIT", 500);
    set->add_group(general);
    return set;
}

std::wstring general_value(const db::property_set_base<wchar_t>& set, const wchar_t* key)
{
    int error = 0;
    const auto p = set.get_property(L"GENERAL", key);
    if (!p)
        return L"<none>";
    return p->type() == property_type::string ? p->get_string(error) : std::to_wstring(p->get_int(error));
}

} // namespace

TEST(database_options_dialog, the_general_tab_writes_what_its_controls_show)
{
    auto app = std::make_shared<editor_application>();
    auto set = database_view_types(L"CT|MR|CT PT");
    // The factory chooses by the set's id, so a set with id "PS_GENERAL" gets no window.
    EXPECT_EQ(create_database_options_wnd(app, db::oproperty_set_base_1_0_0_0<wchar_t>::create(
                                                   L"PS", L"1.0.0.0", L"PS_GENERAL", L""), 1),
              nullptr)
        << "a set of another id has no database options";
    const auto window = create_database_options_wnd(app, set, 1);
    auto* options = dynamic_cast<database_options_wnd*>(window.get());
    ASSERT_NE(options, nullptr);
    bool ran = false;
    // soon queues the body to run once do_modal below has started its loop, so every check here
    // runs inside the modal run; ran proves the body was reached.
    soon([&] {
        // Pumps messages for up to two seconds until the dialog exists and its single page has
        // been added.
        pump_until([&] { return window->get_dialog() != nullptr && options->pages().size() == 1; }, 2000ms);
        ASSERT_EQ(options->pages().size(), 1u);
        EXPECT_EQ(options->pages()[0].title, L"General");
        EXPECT_EQ(window->get_text(), L"Database Options");
        const auto& page = options->pages()[0].window;
        ASSERT_NE(page->get_dialog(), nullptr);
        pump_for(50ms);
        EXPECT_TRUE(platform::window_from_handle(page->get_dialog()->handle())->is_visible()) << "the first tab shows";

        // CT (2207) is checked: a click unchecks it.
        auto* ct = platform::window_from_handle(page->get_dialog()->item(2207));
        ASSERT_NE(ct, nullptr);
        // A real mouse click near the check box's top-left corner, in screen coordinates, so the
        // control's own notification path runs.
        dbsim::click(ct->client_to_screen({4, 4}));
        pump_for(50ms);
        // Only the single code CT goes; the filter "CT PT" stays, written after the singles.
        EXPECT_EQ(general_value(*set, L"MODALITIES"), L"MR|CT PT");
        ASSERT_EQ(app->events.size(), 1u);
        EXPECT_EQ(app->events[0].id, 102);

        // A typed limit below the minimum, committed by Enter.
        auto* limit = platform::window_from_handle(page->get_dialog()->item(2380));
        ASSERT_NE(limit, nullptr);
        limit->set_text(L"120");
        limit->set_focus();
        // An OK command sent to the page itself, as Enter would send it, while the limit edit has
        // focus: the page commits the limit instead of closing.
        platform::send_command(page->get_dialog()->handle(), platform::id_ok, 0, {});
        pump_for(20ms);
        // 120 is below the minimum, so 250 is stored and written back into the edit.
        EXPECT_EQ(general_value(*set, L"LIMIT"), L"250");
        EXPECT_EQ(limit->get_text(), L"250");
        EXPECT_EQ(app->events.size(), 1u) << "the limit is not announced";
        EXPECT_NE(window->get_dialog(), nullptr) << "Enter on the page closes nothing";
        save_editor_shot(*platform::window_from_handle(window->get_dialog()->handle()), "database_options.png");
        // This OK goes to the outer dialog as a click from its OK button and ends do_modal with 1.
        platform::send_command(window->get_dialog()->handle(), platform::id_ok, platform::bn::clicked,
                               window->get_dialog()->item(platform::id_ok));
        ran = true;
    });
    const int result = window->do_modal(std::make_shared<editor_parent>(app, 1.0));
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, 1);
}

} // namespace vemi::testing
