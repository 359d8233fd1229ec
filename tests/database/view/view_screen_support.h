/*
 * Builds the database view offscreen over a real window. screen_application supplies a dark theme,
 * a dicom manager that is null unless a test sets it, and ids counted up atomically from 1.
 * area_wnd stands in for the page area and records opens, selection commands and hanging-protocol
 * opens. scaled_view fixes the page scale and serves a fake page with three modalities.
 * view_screen builds the registry and type, then the area, then the view as its child; it destroys
 * the view before the area, and make_row and fifty_rows supply patients with known values.
 */
#pragma once

// The view window on screen (offscreen): an area window that holds it, a
// dark theme, a fixed display scale and 50 study rows.

#include "fake_view_host.h"
#include "view_test_support.h"

#include "database/view/dial_studies_series_icons.h"
#include "database/view/dial_studies_series_icons_studies.h"
#include "gui/controls/gui_datagrid.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "database/view/ostudies_series_icons_view_type_wnd_mfc.h"
#include "db/items/records.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "gui/wnd.h"
#include "support/message_pump.h"

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi::test {

class screen_application : public view_application
{
public:
    gui_theme* get_current_theme() const override { return theme.get(); }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return manager; }
    // Pre-increment on the atomic makes the first id 1.
    int next_unique_id() override { return ++last_id; }
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
    std::shared_ptr<dicom_manager> manager;
    std::atomic<int> last_id{0};
};

// The database page area that holds the view.
class area_wnd final : public wnd, public database_view_host
{
public:
    using wnd::wnd;
    // source is null until a test sets it, so the view gets no node by default.
    std::shared_ptr<node> get_node() override { return source; }
    void open_selection(int mode) override { opened.push_back(mode); }
    void run_selection_command(const std::wstring& id, int kind, const std::shared_ptr<node>& target) override
    {
        commands.push_back({id, kind, target});
    }
    void open_with_hanging_protocol(const std::list<std::shared_ptr<db::item_base<wchar_t>>>& patients,
                                    const std::shared_ptr<db::item_base<wchar_t>>& patient,
                                    const std::shared_ptr<db::item_base<wchar_t>>& study,
                                    const std::shared_ptr<db::hanging_protocol_base<wchar_t>>& protocol,
                                    const std::shared_ptr<db::hp_layout_base<wchar_t>>& layout) override
    {
        // Only the size of the patient list is kept, not the list.
        protocol_opens.push_back({patients.size(), patient, study, protocol, layout});
    }
    struct command
    {
        std::wstring id;
        int kind;
        std::shared_ptr<node> target;
    };
    struct protocol_open
    {
        std::size_t patients;
        std::shared_ptr<db::item_base<wchar_t>> patient, study;
        std::shared_ptr<db::hanging_protocol_base<wchar_t>> protocol;
        std::shared_ptr<db::hp_layout_base<wchar_t>> layout;
    };
    std::shared_ptr<node> source;
    std::vector<int> opened;
    std::vector<command> commands;
    std::vector<protocol_open> protocol_opens;
};

// The view window at a fixed page scale, with a page serving modalities.
class scaled_view final : public ostudies_series_icons_view_type_wnd_mfc
{
public:
    using ostudies_series_icons_view_type_wnd_mfc::ostudies_series_icons_view_type_wnd_mfc;
    double get_page_scale() const override { return scale; }
    std::shared_ptr<database_view_page> get_view_page() const override { return page; }
    double scale = 1.0;
    std::shared_ptr<fake_page> page = std::make_shared<fake_page>();
};

struct view_screen
{
    std::shared_ptr<screen_application> app = std::make_shared<screen_application>();
    std::shared_ptr<ostudies_series_icons_view_type> type;
    std::shared_ptr<area_wnd> area;
    std::shared_ptr<scaled_view> view;

    explicit view_screen(double scale = 1.0, int width = 1000, int height = 800)
    {
        // The type is built and registered before any window, so both windows find it in the
        // registry.
        app->registry = create_database_view_type_manager(app, L"");
        type = std::make_shared<ostudies_series_icons_view_type>(app, L"OSDBTYPE_STUDIES_SERIES_ICONS",
                                                                 L"Studies/Series/Icons", [scale] { return scale; });
        app->registry->set(type, 1);
        area = make_area(scale, width, height);
        view = make_view(area, scale, width, height);
    }
    ~view_screen()
    {
        // The child view goes first, then the area that holds it.
        if (view)
            view->destroy_window();
        if (area)
            area->destroy_window();
    }

    std::shared_ptr<area_wnd> make_area(double scale, int width, int height)
    {
        auto a = std::make_shared<area_wnd>(app);
        // The area is created with the same scale as the view.
        a->create(nullptr, std::make_unique<gui_dialog>(1226), 0, true, resource_module(nullptr), 1226, L"", 0,
                  scale);
        a->set_position(0, 0, width, height);
        return a;
    }

    std::shared_ptr<scaled_view> make_view(const std::shared_ptr<area_wnd>& parent, double scale, int width,
                                           int height)
    {
        auto v = std::make_shared<scaled_view>(type);
        v->scale = scale;
        v->page->modalities = {L"CT", L"MR", L"US"};
        v->create_window(parent, 0, true);
        v->set_position(0, 0, width, height);
        // Pumping for 30 ms lets queued window messages run before the view is handed back.
        vemi::testing::pump_for(std::chrono::milliseconds(30));
        return v;
    }

    // frame() is dereferenced unchecked, so the view must be created.
    dial_studies_series_icons& frame() { return *view->frame(); }
};

// The text the studies pane shows in a cell.
inline std::wstring cell_text(dial_studies_series_icons_studies& pane, int row, int key)
{
    // The cell is built for the column the grid finds under the key, filled for the row, then
    // formatted as text.
    datagrid_item_info cell(pane.grid().find_column(key));
    pane.fill(row, cell);
    return cell.format();
}

// A patient with one study (and, when asked, two series) for row `i`.
inline std::shared_ptr<db::patient_base> make_row(int i, const std::wstring& alphabetic,
                                                  const std::wstring& ideographic, std::int64_t online = 0,
                                                  int report_status = 1)
{
    // For row i, e.g. i = 7: id "PID1007", sex F (odd i), birth date 1957-08-08. Days are kept at
    // 28 or below so every month is valid.
    auto p = db::patient_base::create();
    p->header().id = L"PID" + std::to_wstring(1000 + i);
    p->header().value = i;
    p->name_alphabetic = alphabetic;
    p->name_ideographic = ideographic;
    p->sex = i % 2 ? L"F" : L"M";
    p->birth_date.set_date(1950 + i % 40, 1 + i % 12, 1 + i % 28);
    auto s = db::study_base::create();
    s->header().id = L"1.2.826.0.1." + std::to_wstring(i);
    s->header().value = 100 + i;
    s->set_parent(p);
    s->study_date.set_date(2024, 1 + i % 12, 1 + i % 28);
    // The modalities are "MR, US" when i is a multiple of 3, otherwise CT.
    s->modalities = i % 3 ? L"CT" : L"MR, US";
    s->description = L"Étude numéro " + std::to_wstring(i);
    s->accession_number = L"ACC" + std::to_wstring(i);
    // For i = 7, 30 + 7 = 37 gives the age "037Y".
    s->patient_age = L"0" + std::to_wstring(30 + i % 50) + L"Y";
    s->series_count = 2;
    s->image_count = 10 + i;
    s->report_status = report_status;
    s->online_state = online;
    for (int k = 0; k < 2; ++k) {
        // Series 0 is an SR with no description and 1 image, and series 1 a CT "Thorax" with 120
        // images.
        auto se = db::series_base::create();
        se->modality = k ? L"CT" : L"SR";
        se->description = k ? L"Thorax" : L"";
        se->series_number = std::to_wstring(k + 1);
        se->image_count = k ? 120 : 1;
        se->set_parent(s);
    }
    // Set after both series are attached to the study.
    s->set_children_loaded(1);
    return p;
}

// 50 rows: accented and Japanese names, row 2 deleted, row 3 in conflict.
inline std::vector<std::shared_ptr<db::patient_base>> fifty_rows()
{
    const std::vector<std::pair<std::wstring, std::wstring>> names = {
        {L"Müller^Zoë", L""},          {L"Dubois^Éloïse", L""},      {L"Yamada^Taro", L"山田^太郎"},
        {L"Suzuki^Hanako", L"鈴木^花子"}, {L"Ñúñez^José", L""},         {L"Øster^Åse", L""},
        {L"Tanaka^Ichiro", L"田中^一郎"}, {L"Çelik^Gökhan", L""},       {L"Brontë^Anne", L""},
        {L"Satō^Kenji", L"佐藤^健二"}};
    std::vector<std::shared_ptr<db::patient_base>> rows;
    for (int i = 0; i < 50; ++i) {
        const auto& n = names[std::size_t(i) % names.size()];
        // Online is 1 for row 2, -1 for row 3 and 0 otherwise. The report status is -1 when i % 5
        // == 4 (rows 4, 9, …), else i % 4, e.g. row 6 gives 2.
        rows.push_back(make_row(i, n.first, n.second, i == 2 ? 1 : i == 3 ? -1 : 0, i % 5 == 4 ? -1 : i % 4));
    }
    return rows;
}

} // namespace vemi::test
