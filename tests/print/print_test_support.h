/*
 * A test application that answers the framework's queries from public fields: English texts from
 * the built-in table, a settings document saved to settings_path, and the print and DICOM managers
 * the test sets. Every broadcast is appended to events and answered with 0, so a test can count
 * events by id afterwards. counting_manager replaces the print manager's settings save with a
 * counter that reports success.
 */
#pragma once

// An application for the printing tests: the English texts, a system
// settings document read from a file of the test, and the broadcasts
// recorded.

#include "core/application.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "db/xml/xml_pdoc.h"
#include "dicom/dicom_manager.h"
#include "gui/gui_dark_black_theme.h"
#include "print/ogprint_manager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi::print_testing {

class print_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    // Duplicates are kept in arrival order, so count sees each one.
    int broadcast(int event_id, std::intptr_t a, std::intptr_t b) override
    {
        events.push_back({event_id, a, b});
        return 0;
    }
    std::shared_ptr<xml::pdoc> get_system_settings() const override { return settings; }
    // Gives 0 when no settings document was set or its save fails, 1 otherwise.
    int save_system_settings() override { return settings && settings->save(settings_path) ? 1 : 0; }
    std::shared_ptr<print_manager> get_print_manager() const override { return printing; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return dicom; }
    // The theme is owned here; the pointer lives as long as the application.
    gui_theme* get_current_theme() const override { return theme.get(); }

    struct event
    {
        int id;
        std::intptr_t a;
        std::intptr_t b;
    };
    // Linear scan: ids 3, 5, 3 give count(3) == 2.
    int count(int id) const
    {
        int n = 0;
        for (const event& e : events)
            n += e.id == id ? 1 : 0;
        return n;
    }
    localisation_table table = core::load_builtin_localisation_table(L"EN");
    std::shared_ptr<xml::pdoc> settings;
    std::wstring settings_path;
    std::shared_ptr<print_manager> printing;
    std::shared_ptr<dicom_manager> dicom;
    std::vector<event> events;
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
};

// The application's print manager, counting its saves (which write
// nothing).
class counting_manager final : public ogprint_manager
{
public:
    using ogprint_manager::ogprint_manager;
    int save_settings(const printer&) override
    {
        ++saves;
        return 1;
    }
    int saves = 0;
};

} // namespace vemi::print_testing
