// The logic of the 2D viewport editor on a fake control host: what it shows
// for a viewport, what each user choice stores in the viewport and in the
// layout's synchronization and propagation entries, and the values no entry
// stands for.

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_dicom_tag_base.h"
#include "db/preferences/hp_layout_base.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "dicom/manager/odicom_manager.h"
#include "gui/hp_criteria_selection_wnd.h"
#include "viewer/view2d/hp_editor/view_type_2D_hp_wnd.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"
#include "hp_editor_application.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace vemi;
namespace c = vemi::hp_control;

// The criteria selection window's stand-in: a scripted result and keys.
class scripted_criteria_selection final : public hp_criteria_selection_wnd
{
public:
    // Stores the result that do_modal returns and the keys that get_selected_keys hands back, so
    // each window the editor opens behaves the way the test set it up at creation.
    scripted_criteria_selection(std::shared_ptr<application> app, int result, std::vector<std::wstring> keys)
        : hp_criteria_selection_wnd(std::move(app)), m_result(result), m_keys(std::move(keys))
    {
    }
    // Ignores the parent window and returns the scripted result at once. The tests use 0 for a
    // cancelled window and 1 for a confirmed one.
    int do_modal(const std::shared_ptr<base_wnd>&) override { return m_result; }
    const std::vector<std::wstring>& get_selected_keys() const override { return m_keys; }

private:
    int m_result;
    std::vector<std::wstring> m_keys;
};

// The application the editor calls back into. It records the mode of every criteria window it
// creates, answers tag picks from its picked_* fields, and hands out one dicom manager.
class hp_editor_app final : public view2d_testing::hp_editor_application
{
public:
    // Appends the mode before creating the window, so levels keeps every request in call order.
    // The tests expect 0 for study criteria and 1 for series criteria. The window copies
    // criteria_result and criteria_keys as they are now, so changing them only affects the windows
    // opened after the change.
    std::shared_ptr<hp_criteria_selection_wnd> create_hanging_protocol_criteria_selection_wnd(int mode) override
    {
        levels.push_back(mode);
        return std::make_shared<scripted_criteria_selection>(shared_from_this(), criteria_result, criteria_keys);
    }
    // Writes tag and name even when the pick is cancelled. Only the returned picked value tells
    // the editor whether the pick was confirmed.
    int pick_dicom_tag(const std::shared_ptr<wnd>&, std::uint32_t& tag, std::wstring& name) override
    {
        tag = picked_tag;
        name = picked_text;
        return picked;
    }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return dicom; }

    // The mode of each criteria window, oldest first. It stays empty when the editor never opens
    // one.
    std::vector<int> levels;
    int criteria_result = 1;
    std::vector<std::wstring> criteria_keys;
    // What pick_dicom_tag returns: 1 means confirmed, and 0 simulates a cancelled pick.
    int picked = 1;
    // The tag given to the editor. Written as group then element, it is shown as "[0010:0010]" in
    // the tag grid.
    std::uint32_t picked_tag = 0x00100010;
    std::wstring picked_text = L"Patient's Name";
    std::shared_ptr<dicom_manager> dicom = std::make_shared<odicom_manager>(nullptr);
};

// Controls as plain values: what the editor set, and what the "user" set.
class fake_editor final : public view_type_2D_hp_wnd
{
public:
    using view_type_2D_hp_wnd::view_type_2D_hp_wnd;

    // Each refresh only counts per grid id, so the tests can check that the editor asked for a
    // redraw without drawing anything.
    void refresh_study_criteria() override { ++refreshed[c::study_grid]; }
    // All three get_selected_* methods return the same selected vector. A test fills it once and
    // then calls whichever remove handler it checks.
    void get_selected_study_criteria(std::vector<int>& out) override { out = selected; }
    void refresh_series_criteria() override { ++refreshed[c::series_grid]; }
    void get_selected_series_criteria(std::vector<int>& out) override { out = selected; }
    void refresh_image_tags() override { ++refreshed[c::tag_grid]; }
    void get_selected_image_tags(std::vector<int>& out) override { out = selected; }
    // Control writes land in plain maps, so the editor's writes and the test's later "user" edits
    // share one store.
    void set_control_value(int id, int value) override { values[id] = value; }
    void set_control_text(int id, const std::wstring& text) override { texts[id] = text; }
    void enable_control(int id, bool enable) override { enabled[id] = enable; }
    // A control that was never set reads as -1, the same value a list with nothing chosen reports.
    // A handler therefore sees "no choice" rather than a zero that means the first entry.
    int get_control_value(int id) override
    {
        const auto found = values.find(id);
        return found == values.end() ? -1 : found->second;
    }
    // Uses operator[], so reading a text that was never set inserts an empty string and returns it
    // rather than failing.
    void get_control_text(int id, std::wstring& out) override { out = texts[id]; }
    void clear_control_choices(int id) override { lists[id].clear(); }
    void add_control_choice(int id, const std::wstring& text) override { lists[id].push_back(text); }

    // Read-only accessor for the tests. It returns -99 for a control the editor never touched,
    // which keeps it apart from the -1 the editor writes to clear a choice. Expecting -1 therefore
    // proves the editor wrote it.
    int value(int id) const
    {
        const auto found = values.find(id);
        return found == values.end() ? -99 : found->second;
    }

    // Holds both what the editor set and what a test set as the user's choice. A test overwrites
    // an entry and then calls the matching handler.
    std::map<int, int> values;
    std::map<int, std::wstring> texts;
    std::map<int, bool> enabled;
    std::map<int, std::vector<std::wstring>> lists;
    // Refresh count per grid id. The tests only check that it is at least 1.
    std::map<int, int> refreshed;
    std::vector<int> selected;
    // Returned from ask_custom_sync_offset. A nonzero answer means the question was confirmed, and
    // only then is custom_value written back.
    int custom_answer = 0;
    double custom_value = 0.0;
    std::vector<int> custom_asked; // the whole-slices flag of each question

protected:
    // Records the whole-slices flag of every question. The tests expect 1 for sync type 4 (Slice
    // ID - Offset) and 0 for type 2 (Slice Position - Offset). When the answer is 0, value is left
    // as the editor passed it.
    int ask_custom_sync_offset(int whole, double& value) override
    {
        custom_asked.push_back(whole);
        if (custom_answer)
            value = custom_value;
        return custom_answer;
    }
};

using layout_type = db::ohp_layout_base_1_0_0_0<wchar_t>;
using preference_set = db::preference_set_base<wchar_t>;

void add_preset(preference_set& set, const std::wstring& type, const std::wstring& id, const std::wstring& name)
{
    auto item = db::create_preference_item<wchar_t>(type, L"1.0.0.0");
    ASSERT_TRUE(item) << std::string(type.begin(), type.end());
    item->header().id = id;
    item->name = name;
    set.groups[type].push_back(item);
}

// An editor after on_init, with the page list as the main dialog leaves it.
struct editor_world
{
    // Members are initialized in declaration order, so app exists before editor is built from it.
    // Every world starts with an empty layout, one VIEWTYPE_2D viewport and two empty preference
    // sets.
    std::shared_ptr<hp_editor_app> app = std::make_shared<hp_editor_app>();
    std::shared_ptr<fake_editor> editor = std::make_shared<fake_editor>(app);
    std::shared_ptr<layout_type> layout = std::make_shared<layout_type>(L"Layout");
    std::shared_ptr<view_type_2D_hp_viewport> viewport = create_view_type_2D_hp_viewport(L"VIEWTYPE_2D");
    std::shared_ptr<preference_set> personal = preference_set::create();
    std::shared_ptr<preference_set> site = preference_set::create();

    // Ten page entries are loaded before on_init, as the main dialog leaves them. The init test
    // expects on_init to append "Last Page" as the eleventh entry.
    editor_world()
    {
        for (int n = 1; n <= 10; ++n)
            editor->lists[c::page].push_back(std::to_wstring(n));
        editor->on_init();
    }

    // Wraps viewport number 3 of the layout in an edit record and hands it to the editor. The
    // editor re-reads the viewport, the layout and both preference sets, so tests call show again
    // after changing any of them. A site_only of 1 hides personal presets, and a label is appended
    // in parentheses after a preset name unless the label is empty.
    void show(int site_only = 0, std::wstring personal_label = L"Personal", std::wstring site_label = L"Site")
    {
        graphics::hp_viewport_edit edit;
        edit.layout = layout;
        edit.number = 3;
        edit.viewport = viewport;
        edit.site_only = site_only;
        edit.personal_label = std::move(personal_label);
        edit.personal_set = personal;
        edit.site_label = std::move(site_label);
        edit.site_set = site;
        editor->set_viewport(std::move(edit));
    }

    // Reads the layout's propagation entries for the same type name and viewport number 3 that
    // show uses. The list is empty until something writes them.
    std::list<std::int32_t> propagation() const
    {
        std::list<std::int32_t> out;
        layout->get_propagation(L"VIEWTYPE_2D", 3, out);
        return out;
    }
};

// Joins the entries with "|". An empty first entry yields a leading "|", as in the sync type list,
// whose first choice has no text.
std::wstring joined(const std::vector<std::wstring>& list)
{
    std::wstring out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out += (i == 0 ? L"" : L"|") + list[i];
    return out;
}

// The fixed lists are expected to come from on_init alone, before any viewport is shown. Sync type
// position 0 is the empty entry, and positions 1 to 4 are the four named types.
// first_appearance_caption + 8 relies on the appearance captions having consecutive ids.
TEST(hp_editor, init_fills_the_fixed_lists_and_captions)
{
    editor_world w;
    EXPECT_EQ(joined(w.editor->lists[c::sync_type]),
              L"|Slice Position - Absolute|Slice Position - Offset|Slice ID - Absolute|Slice ID - Offset");
    EXPECT_EQ(joined(w.editor->lists[c::tiling]), L"Adaptive|Fix");
    EXPECT_EQ(w.editor->lists[c::page].size(), 11u);
    EXPECT_EQ(w.editor->lists[c::page][10], L"Last Page");
    EXPECT_EQ(joined(w.editor->lists[c::flip_horizontal]), L"No|Yes");
    EXPECT_EQ(joined(w.editor->lists[c::flip_vertical]), L"No|Yes");
    EXPECT_EQ(joined(w.editor->lists[c::rotation]), L"None|SEPARATOR|90|180|270");
    EXPECT_EQ(joined(w.editor->lists[c::zoom]), L"Fit|Pixel to Pixel");
    EXPECT_EQ(w.editor->texts[c::propagate], L"Propagate");
    EXPECT_EQ(w.editor->texts[c::first_appearance_caption], L"VOI LUT");
    EXPECT_EQ(w.editor->texts[c::first_appearance_caption + 8], L"Annotation Set");
    EXPECT_EQ(w.editor->texts[c::show_annotations], L"Display DICOM Annotations");
}

// Defaults for a fresh viewport. The rows and columns values hold the shown number minus one, so 1
// stands for 2. Image mode radio 1 selects page 0, which is "1". The sync type shows -1 because
// the new layout has no sync entry for this viewport, and both sync controls that depend on it
// stay disabled.
TEST(hp_editor, a_default_viewport_in_a_new_layout)
{
    editor_world w;
    add_preset(*w.site, L"AS", L"AS1", L"Default set");
    w.show();
    auto& e = *w.editor;
    EXPECT_EQ(e.value(c::primary_study), 1);
    EXPECT_EQ(e.texts[c::study_choice], L"Newest date");
    EXPECT_EQ(e.texts[c::series_choice], L"Newest date");
    EXPECT_TRUE(e.enabled[c::study_grid]);
    EXPECT_TRUE(e.enabled[c::series_buttons]);
    EXPECT_EQ(e.value(c::tiling), 0);
    EXPECT_EQ(e.texts[c::rows_caption], L"Max. Rows");
    EXPECT_EQ(e.texts[c::columns_caption], L"Max. Columns");
    EXPECT_EQ(e.value(c::rows), 1); // shown as 2
    EXPECT_EQ(e.value(c::columns), 1);
    EXPECT_EQ(e.value(c::image_mode), 1); // Display this page
    EXPECT_EQ(e.value(c::page), 0);       // "1"
    EXPECT_TRUE(e.enabled[c::page]);
    EXPECT_FALSE(e.enabled[c::tag_grid]);
    for (const int id : {c::window_level, c::color_lut, c::opacity_table, c::convolution_filter, c::flip_horizontal,
                         c::flip_vertical, c::rotation, c::zoom, c::annotation_set})
        EXPECT_EQ(e.value(id), 0) << id;
    EXPECT_EQ(e.lists[c::window_level][0], L"Original");
    EXPECT_EQ(e.lists[c::color_lut][0], L"None");
    // The only annotation set is the site one, listed with its label.
    EXPECT_EQ(joined(e.lists[c::annotation_set]), L"Default set (Site)");
    for (const int id : {c::show_overlays, c::show_rulers, c::show_annotations})
        EXPECT_EQ(e.value(id), 1) << id;
    EXPECT_EQ(e.value(c::sync_type), -1);
    EXPECT_EQ(e.value(c::sync_limit), 0);
    EXPECT_FALSE(e.enabled[c::sync_limit]);
    EXPECT_FALSE(e.enabled[c::sync_offset]);
    EXPECT_EQ(e.value(c::sync_offset), -1);
    EXPECT_GE(e.refreshed[c::tag_grid], 1);
    EXPECT_GE(e.refreshed[c::study_grid], 1);
}

// shown_from_site and shown_id describe the preset stored in the viewport. shown_position is the
// list position the editor should select, or -1 when no entry matches it.
TEST(hp_editor, window_level_presets_by_group_and_mode)
{
    struct preset_case
    {
        const char* what;
        int site_only;
        std::vector<const wchar_t*> personal, site;
        const wchar_t* personal_label;
        const wchar_t* site_label;
        const wchar_t* list;
        int shown_from_site;
        const wchar_t* shown_id;
        int shown_position;
    };
    // Lists are built as Original, separator, the personal group, separator, then the site group.
    // A group that shows no presets adds neither its entries nor its separator. In "both groups",
    // C (Site) is at position 5: Original 0, separator 1, A 2, B 3, separator 4.
    const preset_case cases[] = {
        {"both groups", 0, {L"A", L"B"}, {L"C"}, L"Personal", L"Site",
         L"Original|SEPARATOR|A (Personal)|B (Personal)|SEPARATOR|C (Site)", 1, L"C", 5},
        {"site-only mode: the site group alone", 1, {L"A", L"B"}, {L"C"}, L"Personal", L"Site",
         L"Original|SEPARATOR|C (Site)", 1, L"C", 2},
        {"site-only mode: a personal preset shows nothing", 1, {L"A", L"B"}, {L"C"}, L"Personal", L"Site",
         L"Original|SEPARATOR|C (Site)", 0, L"A", -1},
        {"no personal presets", 0, {}, {L"C"}, L"Personal", L"Site", L"Original|SEPARATOR|C (Site)", 1, L"C", 2},
        {"empty labels: names alone", 0, {L"A", L"B"}, {L"C"}, L"", L"", L"Original|SEPARATOR|A|B|SEPARATOR|C", 0,
         L"B", 3},
        {"a deleted preset shows nothing", 0, {L"A"}, {L"C"}, L"Personal", L"Site",
         L"Original|SEPARATOR|A (Personal)|SEPARATOR|C (Site)", 1, L"gone", -1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        editor_world w;
        for (const auto* name : k.personal)
            add_preset(*w.personal, L"WL", std::wstring(L"id-") + name, name);
        for (const auto* name : k.site)
            add_preset(*w.site, L"WL", std::wstring(L"id-") + name, name);
        // Mode 2 is what the handler stores for a named preset, so the stored id is looked up in
        // the list.
        w.viewport->wl_mode = 2;
        w.viewport->wl_from_site = k.shown_from_site;
        w.viewport->wl_name = std::wstring(L"id-") + k.shown_id;
        w.show(k.site_only, k.personal_label, k.site_label);
        EXPECT_EQ(joined(w.editor->lists[c::window_level]), k.list);
        EXPECT_EQ(w.editor->value(c::window_level), k.shown_position);

        // Each position and its preset answer each other; separators and
        // positions past the end change nothing.
        const auto& list = w.editor->lists[c::window_level];
        // The loop runs one past the last entry to check that an out-of-range choice is ignored as
        // well.
        for (int p = 0; p <= int(list.size()); ++p) {
            const auto before_name = w.viewport->wl_name;
            const auto before_mode = w.viewport->wl_mode;
            w.editor->values[c::window_level] = p;
            w.editor->on_window_level_changed();
            // Position 0 is "Original": mode 0 and an empty name, whatever was stored before.
            if (p == 0) {
                EXPECT_EQ(w.viewport->wl_mode, 0);
                EXPECT_TRUE(w.viewport->wl_name.empty());
            } else if (p == int(list.size()) || list[std::size_t(p)] == L"SEPARATOR") {
                EXPECT_EQ(w.viewport->wl_mode, before_mode) << p;
                EXPECT_EQ(w.viewport->wl_name, before_name) << p;
            } else {
                EXPECT_EQ(w.viewport->wl_mode, 2);
                // find_preset_choice must map the stored preset back to the chosen position, so
                // choosing and showing agree in both directions.
                EXPECT_EQ(w.editor->find_preset_choice(2, L"WL", w.viewport->wl_from_site, w.viewport->wl_name), p);
                // Preset names are single letters and ids are "id-" plus that letter, so the
                // fourth character of the id must equal the first character of the entry.
                EXPECT_EQ(list[std::size_t(p)].substr(0, 1), w.viewport->wl_name.substr(3, 1));
            }
        }
    }
    // With both groups shown, position 3 is B, the second personal preset. It is stored by id,
    // with from_site 0.
    editor_world w;
    add_preset(*w.personal, L"WL", L"id-A", L"A");
    add_preset(*w.personal, L"WL", L"id-B", L"B");
    add_preset(*w.site, L"WL", L"id-C", L"C");
    w.show();
    w.editor->values[c::window_level] = 3;
    w.editor->on_window_level_changed();
    EXPECT_EQ(w.viewport->wl_mode, 2);
    EXPECT_EQ(w.viewport->wl_name, L"id-B");
    EXPECT_EQ(w.viewport->wl_from_site, 0);
}

// Color LUT presets are personal only and opacity tables site only. With no annotation sets the
// list is empty and shows position 0. Choosing 0 there must keep the stored name "kept" instead of
// clearing it.
TEST(hp_editor, the_other_preset_kinds_and_the_annotation_set)
{
    editor_world w;
    add_preset(*w.personal, L"CL", L"cl-1", L"Hot");
    add_preset(*w.site, L"OT", L"ot-1", L"Ramp");
    add_preset(*w.site, L"CF", L"cf-1", L"Sharp");
    w.viewport->annotation_set_name = L"kept";
    w.show();
    EXPECT_EQ(joined(w.editor->lists[c::color_lut]), L"None|SEPARATOR|Hot (Personal)");
    EXPECT_EQ(joined(w.editor->lists[c::opacity_table]), L"None|SEPARATOR|Ramp (Site)");
    EXPECT_TRUE(w.editor->lists[c::annotation_set].empty());
    EXPECT_EQ(w.editor->value(c::annotation_set), 0);
    w.editor->values[c::annotation_set] = 0;
    w.editor->on_annotation_set_changed();
    EXPECT_EQ(w.viewport->annotation_set_name, L"kept");

    // For these lists, position 2 is the first preset after "None" and the separator. The loop
    // runs the three handlers through member pointers.
    const std::pair<int, void (view_type_2D_hp_wnd::*)()> handlers[] = {
        {c::color_lut, &view_type_2D_hp_wnd::on_color_lut_changed},
        {c::opacity_table, &view_type_2D_hp_wnd::on_opacity_table_changed},
        {c::convolution_filter, &view_type_2D_hp_wnd::on_convolution_filter_changed},
    };
    for (const auto& [id, handler] : handlers) {
        w.editor->values[id] = 2;
        (w.editor.get()->*handler)();
    }
    EXPECT_EQ(w.viewport->cl_name, L"cl-1");
    EXPECT_EQ(w.viewport->cl_from_site, 0);
    EXPECT_EQ(w.viewport->ot_name, L"ot-1");
    EXPECT_EQ(w.viewport->ot_from_site, 1);
    EXPECT_EQ(w.viewport->cf_name, L"cf-1");
    // For the filter the test also checks the stored mode, 2, as with window level presets.
    EXPECT_EQ(w.viewport->cf_mode, 2);

    // The annotation set list has no "None" entry: personal sets, a separator, then site sets.
    add_preset(*w.personal, L"AS", L"as-1", L"Mine");
    add_preset(*w.site, L"AS", L"as-2", L"Theirs");
    w.show();
    EXPECT_EQ(joined(w.editor->lists[c::annotation_set]), L"Mine (Personal)|SEPARATOR|Theirs (Site)");
    EXPECT_EQ(w.editor->value(c::annotation_set), 0); // "kept" has no entry: the first one shows
    // Position 1 is the separator, so it keeps "kept". Position 2 picks the site set and position
    // 0 the personal one, each with its own from_site flag.
    for (const auto& [position, name, site] :
         std::vector<std::tuple<int, std::wstring, int>>{{1, L"kept", 0}, {2, L"as-2", 1}, {0, L"as-1", 0}}) {
        w.editor->values[c::annotation_set] = position;
        w.editor->on_annotation_set_changed();
        EXPECT_EQ(w.viewport->annotation_set_name, name) << position;
        EXPECT_EQ(w.viewport->annotation_set_from_site, site) << position;
    }
}

// Stored values with no list entry are rotation mode 3 at 45 degrees, flip 1, zoom 9 and tiling 4.
// Each shows as -1, and nothing is rewritten until the user picks an entry. A tiling of 4 gets the
// plain "Rows" caption, not the "Max." one.
TEST(hp_editor, values_no_entry_stands_for_stay_until_chosen)
{
    editor_world w;
    w.viewport->rotation_mode = 3;
    w.viewport->rotation_angle = 45.0;
    w.viewport->flip_horizontal = 1;
    w.viewport->zoom_mode = 9;
    w.viewport->tiling_mode = 4;
    w.show();
    EXPECT_EQ(w.editor->value(c::rotation), -1);
    EXPECT_EQ(w.editor->value(c::flip_horizontal), -1);
    EXPECT_EQ(w.editor->value(c::zoom), -1);
    EXPECT_EQ(w.editor->value(c::tiling), -1);
    EXPECT_EQ(w.editor->texts[c::rows_caption], L"Rows");

    // The expected viewport fields after each choice. Cases run in order on one world, so each row
    // carries over what the earlier rows stored.
    struct choice_case
    {
        const char* what;
        int control;
        int position;
        std::int32_t flip, rotation_mode;
        double angle;
        std::int32_t zoom;
    };
    // Rotation positions 2 to 4 store the angle, and rotation_mode stays 3. Position 0 ("None")
    // stores mode 0 and angle 0. "Yes" for horizontal flip stores 4. Fit stores zoom 5 and Pixel
    // to Pixel stores 6.
    const choice_case cases[] = {
        {"rotation: the separator changes nothing", c::rotation, 1, 1, 3, 45.0, 9},
        {"rotation: none chosen changes nothing", c::rotation, -1, 1, 3, 45.0, 9},
        {"rotation 90", c::rotation, 2, 1, 3, 90.0, 9},
        {"rotation 270", c::rotation, 4, 1, 3, 270.0, 9},
        {"rotation None stores no angle", c::rotation, 0, 1, 0, 0.0, 9},
        {"flip: dismissed changes nothing", c::flip_horizontal, -1, 1, 0, 0.0, 9},
        {"flip Yes", c::flip_horizontal, 1, 4, 0, 0.0, 9},
        {"flip No", c::flip_horizontal, 0, 0, 0, 0.0, 9},
        {"zoom Pixel to Pixel", c::zoom, 1, 0, 0, 0.0, 6},
        {"zoom Fit", c::zoom, 0, 0, 0, 0.0, 5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        w.editor->values[k.control] = k.position;
        // Flip is the only handler that takes the control id, since one handler serves both flip
        // lists.
        if (k.control == c::rotation)
            w.editor->on_rotation_changed();
        else if (k.control == c::zoom)
            w.editor->on_zoom_changed();
        else
            w.editor->on_flip_changed(k.control);
        EXPECT_EQ(w.viewport->flip_horizontal, k.flip);
        EXPECT_EQ(w.viewport->rotation_mode, k.rotation_mode);
        EXPECT_EQ(w.viewport->rotation_angle, k.angle);
        EXPECT_EQ(w.viewport->zoom_mode, k.zoom);
    }

    // Checks: -1 changes nothing; any other state stores 1 or 0.
    const std::pair<int, std::int32_t view_type_2D_hp_viewport::*> flags[] = {
        {c::show_overlays, &view_type_2D_hp_viewport::show_overlays},
        {c::show_rulers, &view_type_2D_hp_viewport::show_rulers},
        {c::show_annotations, &view_type_2D_hp_viewport::show_annotations},
    };
    // For each flag, 0 stores 0 and 2 stores 1. Each -1 row follows a different value, which shows
    // that -1 keeps whatever was there.
    for (const auto& [id, field] : flags) {
        for (const auto& [state, expected] : std::vector<std::pair<int, int>>{{0, 0}, {-1, 0}, {2, 1}, {-1, 1}}) {
            w.editor->values[id] = state;
            w.editor->on_display_flag_changed(id);
            EXPECT_EQ((*w.viewport).*field, expected) << id << " state " << state;
        }
    }
    // Unlike the display flags, a state of 2 stores 0 for the primary study. Only 1 stores 1.
    for (const auto& [state, expected] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 0}, {-1, 0}}) {
        w.editor->values[c::primary_study] = state;
        w.editor->on_primary_study_changed();
        EXPECT_EQ(w.viewport->use_primary_study, expected) << state;
    }
}

// Study codes are 0, 1, 2–10, 11–19, 51–59 and 61–69. Series codes are 0, 1, 110, 2–10, 11–19,
// 81–89 and 91–99. Each code must have text that maps back to it. For example, 13 is the third
// code of the 11–19 run, "Third oldest date". A code outside a kind's set gives empty text, and
// text that matches nothing gives -1.
TEST(hp_editor, every_choice_code_reads_back_from_its_text)
{
    editor_world w;
    auto& e = *w.editor;
    std::vector<int> study_codes{0, 1}, series_codes{0, 1, 110};
    for (int i = 0; i < 9; ++i) {
        for (const int first : {2, 11}) {
            study_codes.push_back(first + i);
            series_codes.push_back(first + i);
        }
        study_codes.push_back(51 + i);
        study_codes.push_back(61 + i);
        series_codes.push_back(81 + i);
        series_codes.push_back(91 + i);
    }
    for (const int code : study_codes) {
        EXPECT_FALSE(e.study_selection_text(code).empty()) << code;
        EXPECT_EQ(e.study_selection_from_text(e.study_selection_text(code)), code) << code;
    }
    for (const int code : series_codes) {
        EXPECT_FALSE(e.series_selection_text(code).empty()) << code;
        EXPECT_EQ(e.series_selection_from_text(e.series_selection_text(code)), code) << code;
    }
    EXPECT_EQ(e.study_selection_text(13), L"Third oldest date");
    EXPECT_EQ(e.series_selection_text(92), L"Second lowest Series number");
    EXPECT_EQ(e.series_selection_text(110), L"All Series");
    EXPECT_EQ(e.study_selection_text(110), L"");
    EXPECT_EQ(e.study_selection_text(81), L"");
    EXPECT_EQ(e.series_selection_text(51), L"");
    EXPECT_EQ(e.study_selection_from_text(L"All Series"), -1);
    EXPECT_EQ(e.series_selection_from_text(L"nothing like it"), -1);

    // Code 110 exists only for series, so the study choice text is empty, yet the study grid stays
    // enabled. Series code 1 shows "Criteria".
    w.viewport->study_selection = 110;
    w.viewport->series_selection = 1;
    w.show();
    EXPECT_EQ(e.texts[c::study_choice], L"");
    EXPECT_TRUE(e.enabled[c::study_grid]);
    EXPECT_EQ(e.texts[c::series_choice], L"Criteria");

    // The handlers read the combo text, not a position. "Blank" stores 0 and disables both the
    // study grid and its buttons. Unknown series text leaves the stored 92 in place.
    e.texts[c::study_choice] = L"Highest accession number";
    e.on_study_selection_changed();
    EXPECT_EQ(w.viewport->study_selection, 51);
    EXPECT_TRUE(e.enabled[c::study_grid]);
    e.texts[c::study_choice] = L"Blank";
    e.on_study_selection_changed();
    EXPECT_EQ(w.viewport->study_selection, 0);
    EXPECT_FALSE(e.enabled[c::study_grid]);
    EXPECT_FALSE(e.enabled[c::study_buttons]);
    e.texts[c::series_choice] = L"Second lowest Series number";
    e.on_series_selection_changed();
    EXPECT_EQ(w.viewport->series_selection, 92);
    e.texts[c::series_choice] = L"unknown";
    e.on_series_selection_changed();
    EXPECT_EQ(w.viewport->series_selection, 92);
}

// Adding study criteria opens a mode 0 window. A key that is already present is not added again
// and keeps its value. Column 0 holds the label, column 1 the value, and a row past the end reads
// as empty.
TEST(hp_editor, criteria_are_added_once_and_removed_by_row)
{
    editor_world w;
    w.show();
    auto& e = *w.editor;
    w.app->criteria_keys = {L"MODALITY"};
    e.add_study_criteria();
    ASSERT_EQ(w.viewport->study_criteria.size(), 1u);
    e.set_study_criterion_value(0, L"CT");
    e.add_study_criteria(); // the same name again keeps its value
    ASSERT_EQ(w.viewport->study_criteria.size(), 1u);
    std::wstring cell;
    e.get_study_criterion_text(cell, 0, 0);
    EXPECT_EQ(cell, L"Modality");
    e.get_study_criterion_text(cell, 0, 1);
    EXPECT_EQ(cell, L"CT");
    e.get_study_criterion_text(cell, 1, 0);
    EXPECT_EQ(cell, L"");
    EXPECT_EQ(w.app->levels, (std::vector<int>{0, 0}));

    // A cancelled window adds nothing. Confirmed series criteria open a mode 1 window.
    w.app->criteria_result = 0; // cancelled
    w.app->criteria_keys = {L"BODYPART"};
    e.add_series_criteria();
    EXPECT_TRUE(w.viewport->series_criteria.empty());
    w.app->criteria_result = 1;
    w.app->criteria_keys = {L"A", L"B", L"C", L"D"};
    e.add_series_criteria();
    EXPECT_EQ(w.app->levels.back(), 1);
    ASSERT_EQ(e.series_criteria_rows(), 4);
    e.get_series_criterion_text(cell, 2, 0);
    // Single-letter keys have no label, so column 0 is empty while name still holds the key.
    EXPECT_EQ(cell, L""); // no label for an unknown name
    // Rows 1 and 2 (B and C) are removed, and row 7, which does not exist, is ignored.
    e.selected = {1, 2, 7};
    e.remove_series_criteria();
    ASSERT_EQ(w.viewport->series_criteria.size(), 2u);
    EXPECT_EQ(w.viewport->series_criteria[0]->name, L"A");
    EXPECT_EQ(w.viewport->series_criteria[1]->name, L"D");

    // With a Blank series selection the grid reports no rows, but the stored criteria are kept.
    w.viewport->series_selection = 0; // Blank: the grid counts no rows
    EXPECT_EQ(e.series_criteria_rows(), 0);
    EXPECT_EQ(w.viewport->series_criteria.size(), 2u);
}

// Sizes are shown numbers minus one. A value from 0 to 9 stores 1 to 10, and any other value
// leaves the field as it was. For example, {10, 10} keeps rows 10 and columns 3 from the rows
// before it.
TEST(hp_editor, tiling_rows_columns_and_pages)
{
    editor_world w;
    w.show();
    auto& e = *w.editor;
    struct size_case
    {
        int rows_value, columns_value; // shown number - 1
        int rows, columns;
    };
    const size_case sizes[] = {{9, 0, 10, 1}, {-1, 2, 10, 3}, {10, 10, 10, 3}, {1, -1, 2, 3}};
    for (const auto& k : sizes) {
        e.values[c::rows] = k.rows_value;
        e.values[c::columns] = k.columns_value;
        e.on_grid_size_changed();
        EXPECT_EQ(w.viewport->tile_rows, k.rows) << k.rows_value;
        EXPECT_EQ(w.viewport->tile_columns, k.columns) << k.columns_value;
    }
    // Position 1 (Fix) stores 3 and sets the plain captions. Position -1 keeps the stored mode.
    // Position 0 (Adaptive) stores 7 and restores the "Max." captions.
    e.values[c::tiling] = 1;
    e.on_tiling_mode_changed();
    EXPECT_EQ(w.viewport->tiling_mode, 3);
    EXPECT_EQ(e.texts[c::rows_caption], L"Rows");
    e.values[c::tiling] = -1;
    e.on_tiling_mode_changed();
    EXPECT_EQ(w.viewport->tiling_mode, 3);
    e.values[c::tiling] = 0;
    e.on_tiling_mode_changed();
    EXPECT_EQ(w.viewport->tiling_mode, 7);
    EXPECT_EQ(e.texts[c::columns_caption], L"Max. Columns");

    // With image mode 8, a stored page of -1 shows position 10 ("Last Page"). A page of 12, which
    // has no entry, shows -1. Pages 0 to 9 show at their own position.
    for (const auto& [page, shown] : std::vector<std::pair<int, int>>{{-1, 10}, {12, -1}, {9, 9}, {0, 0}}) {
        w.viewport->image_mode = 8;
        w.viewport->image_page = page;
        w.show();
        EXPECT_EQ(e.value(c::page), shown) << page;
    }
    // Choosing position 10 stores -1, and choosing -1 keeps the stored page.
    for (const auto& [chosen, stored] : std::vector<std::pair<int, int>>{{10, -1}, {2, 2}, {-1, 2}}) {
        e.values[c::page] = chosen;
        e.on_page_changed();
        EXPECT_EQ(w.viewport->image_page, stored) << chosen;
    }
    // show does not clamp sizes outside the list. 0 and 255 stay stored as they are.
    w.viewport->tile_rows = 0;
    w.viewport->tile_columns = 255;
    w.show();
    EXPECT_EQ(w.viewport->tile_rows, 0);
    EXPECT_EQ(w.viewport->tile_columns, 255);
}

// Each radio position stores its own mode and enables only its own controls. Radio 2 stores 9 and
// enables the tag grid, radio 0 stores 10 and enables the sync offset, and radio 1 stores 8 and
// enables the page list. The sync offset shows position 0 only while it is enabled, and -1
// otherwise.
TEST(hp_editor, image_modes_enable_their_controls)
{
    editor_world w;
    w.show();
    auto& e = *w.editor;
    struct mode_case
    {
        int radio;
        int stored;
        bool page, tags, offset;
    };
    const mode_case cases[] = {{2, 9, false, true, false}, {0, 10, false, false, true}, {1, 8, true, false, false}};
    // Sync type 4 is an offset type, which is what lets mode 10 enable the offset control.
    w.layout->set_sync_setting(L"VIEWTYPE_2D", 3, 4, 0);
    w.show();
    for (const auto& k : cases) {
        e.values[c::image_mode] = k.radio;
        e.on_image_mode_changed();
        EXPECT_EQ(w.viewport->image_mode, k.stored) << k.radio;
        EXPECT_EQ(e.enabled[c::page], k.page) << k.radio;
        EXPECT_EQ(e.enabled[c::tag_grid], k.tags) << k.radio;
        EXPECT_EQ(e.enabled[c::tag_buttons], k.tags) << k.radio;
        EXPECT_EQ(e.enabled[c::sync_offset], k.offset) << k.radio;
        EXPECT_EQ(e.value(c::sync_offset), k.offset ? 0 : -1) << k.radio;
    }
}

// A tag picked a second time is not added again. Cells read "[group:element] name", and the value
// starts out empty. A cancelled pick adds nothing, and neither does a tag the dictionary has no
// name for.
TEST(hp_editor, a_tag_picked_twice_is_listed_once)
{
    editor_world w;
    w.show();
    auto& e = *w.editor;
    e.add_image_tag();
    e.add_image_tag();
    ASSERT_EQ(e.image_tag_rows(), 1);
    std::wstring cell;
    e.get_image_tag_text(cell, 0, 0);
    EXPECT_EQ(cell, L"[0010:0010] Patient's Name");
    e.get_image_tag_text(cell, 0, 1);
    EXPECT_EQ(cell, L"");
    EXPECT_FALSE(w.viewport->image_tags[0]->dictionary_name.empty());
    e.set_image_tag_value(0, L"DOE^JOHN");
    e.get_image_tag_text(cell, 0, 1);
    EXPECT_EQ(cell, L"DOE^JOHN");
    w.app->picked = 0; // cancelled
    w.app->picked_tag = 0x00080060;
    e.add_image_tag();
    EXPECT_EQ(e.image_tag_rows(), 1);
    w.app->picked = 1;
    w.app->picked_tag = 0x7777FFFF; // no dictionary name
    e.add_image_tag();
    EXPECT_EQ(e.image_tag_rows(), 1);
    e.selected = {0};
    e.remove_image_tags();
    EXPECT_EQ(e.image_tag_rows(), 0);
}

// Choosing type 4 stores 4 with its limit and enables the limit control. Choosing position 0, the
// empty entry, makes the layout report -1 and disables the limit.
TEST(hp_editor, synchronization_type_and_offsets)
{
    editor_world w;
    w.show();
    auto& e = *w.editor;
    e.values[c::sync_type] = 4;
    e.values[c::sync_limit] = 0;
    e.on_sync_settings_changed();
    int limit = -1;
    EXPECT_EQ(w.layout->get_sync_setting(L"VIEWTYPE_2D", 3, &limit), 4);
    EXPECT_EQ(limit, 0);
    EXPECT_TRUE(e.enabled[c::sync_limit]);
    e.values[c::sync_type] = 0;
    e.on_sync_settings_changed();
    EXPECT_EQ(w.layout->get_sync_setting(L"VIEWTYPE_2D", 3, &limit), -1);
    EXPECT_FALSE(e.enabled[c::sync_limit]);

    struct offset_case
    {
        const char* what;
        int type;
        double offset;
        const wchar_t* custom_entry;
        int selected;
    };
    // An offset equal to a fixed entry selects that entry: +3 at position 5 for type 4, and 10 mm
    // at position 8 for type 2. Any other offset fills the Custom entry at position 9 and selects
    // it. Type 4 shows whole slices cut toward zero, so -4.6 gives "- 4" and 4.9 gives "+ 4". Type
    // 2 shows millimetres with three decimals.
    const offset_case cases[] = {
        {"type 4 at +3", 4, 3.0, L"Custom", 5},
        {"type 4 at -4.6", 4, -4.6, L"Custom (Reference - 4)", 9},
        {"type 4 at 4.9", 4, 4.9, L"Custom (Reference + 4)", 9},
        {"type 2 at 2.5 mm", 2, 2.5, L"Custom (Reference + 2.500 mm)", 9},
        {"type 2 at -7 mm", 2, -7.0, L"Custom (Reference - 7.000 mm)", 9},
        {"type 2 at 10 mm", 2, 10.0, L"Custom", 8},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        w.layout->set_sync_setting(L"VIEWTYPE_2D", 3, k.type, 1);
        w.viewport->image_mode = 10;
        w.viewport->sync_offset_is_reference = 0;
        w.viewport->sync_offset = k.offset;
        w.show();
        const auto& list = e.lists[c::sync_offset];
        ASSERT_EQ(list.size(), 10u);
        const std::wstring unit = k.type == 2 ? L" mm" : L"";
        EXPECT_EQ(list[0], L"Reference");
        EXPECT_EQ(list[1], L"SEPARATOR");
        EXPECT_EQ(list[2], L"Reference + 0" + unit);
        EXPECT_EQ(list[8], L"Reference + 10" + unit);
        EXPECT_EQ(list[9], k.custom_entry);
        EXPECT_EQ(e.value(c::sync_offset), k.selected);
        EXPECT_TRUE(e.enabled[c::sync_offset]);
        EXPECT_EQ(e.value(c::sync_limit), 1);
    }
    // Choices: Reference, a fixed offset, the separator, a cancelled custom
    // offset (whole slices for type 4), a confirmed one.
    w.layout->set_sync_setting(L"VIEWTYPE_2D", 3, 4, 0);
    // Position 0 marks the offset as the reference and stores 0. Position 2 is a fixed +0.
    // Position 6 stores 5. The separator at position 1 keeps 5.
    w.viewport->sync_offset = 3.0;
    w.show();
    e.values[c::sync_offset] = 0;
    e.on_sync_offset_changed();
    EXPECT_EQ(w.viewport->sync_offset_is_reference, 1);
    EXPECT_EQ(w.viewport->sync_offset, 0.0);
    e.values[c::sync_offset] = 2;
    e.on_sync_offset_changed();
    EXPECT_EQ(w.viewport->sync_offset_is_reference, 0);
    EXPECT_EQ(w.viewport->sync_offset, 0.0);
    e.values[c::sync_offset] = 6;
    e.on_sync_offset_changed();
    EXPECT_EQ(w.viewport->sync_offset, 5.0);
    e.values[c::sync_offset] = 1;
    e.on_sync_offset_changed();
    EXPECT_EQ(w.viewport->sync_offset, 5.0);
    // With custom_answer still 0, position 9 asks once with the whole-slices flag set and then
    // keeps 5.
    e.values[c::sync_offset] = 9;
    e.on_sync_offset_changed();
    EXPECT_EQ(e.custom_asked, (std::vector<int>{1}));
    EXPECT_EQ(w.viewport->sync_offset, 5.0);
    // The type changes without a new show. The next question asks with flag 0, so the handler
    // reads the type from the layout at the moment of the choice. A confirmed answer rebuilds the
    // Custom entry and selects it.
    w.layout->set_sync_setting(L"VIEWTYPE_2D", 3, 2, 0);
    e.custom_answer = 1;
    e.custom_value = -2.25;
    e.values[c::sync_offset] = 9;
    e.on_sync_offset_changed();
    EXPECT_EQ(e.custom_asked, (std::vector<int>{1, 0}));
    EXPECT_EQ(w.viewport->sync_offset, -2.25);
    EXPECT_EQ(e.lists[c::sync_offset][9], L"Custom (Reference - 2.250 mm)");
    EXPECT_EQ(e.value(c::sync_offset), 9);

    // The absolute types 1 and 3 take no offset, so the control is disabled and shows -1.
    for (const int absolute : {1, 3}) {
        w.layout->set_sync_setting(L"VIEWTYPE_2D", 3, absolute, 0);
        w.show();
        EXPECT_FALSE(e.enabled[c::sync_offset]) << absolute;
        EXPECT_EQ(e.value(c::sync_offset), -1) << absolute;
    }
}

// The state of every item of the propagation menu after its update, as
// "ID:checked" for the checked ones.
std::wstring checked_items(const std::shared_ptr<menu>& root)
{
    // Calls update on every item of every submenu before reading its check, so the states follow
    // the layout's current entries. It returns the ids of the checked items, separated by spaces.
    std::wstring out;
    for (int i = 0; i < root->get_item_count(); ++i) {
        const auto sub = root->get_item(i)->get_sub_menu();
        for (int j = 0; sub && j < sub->get_item_count(); ++j) {
            const auto item = sub->get_item(j);
            item->update();
            if (item->get_check())
                out += (out.empty() ? L"" : L" ") + item->get_id();
        }
    }
    return out;
}

// Updates all items first, as a shown menu would before a click, then finds the item by id and
// executes it. The ASSERT returns from this helper only.
void choose(const std::shared_ptr<menu>& root, const std::wstring& id)
{
    checked_items(root);
    const auto item = root->find_item(id);
    ASSERT_TRUE(item) << std::string(id.begin(), id.end());
    item->execute();
}

// The root holds eight groups, each with eight items: a SYNC item at index 2, a separator at index
// 4, and a command id on item 7. A new layout has no propagation entries until the items are
// updated.
TEST(hp_editor, propagation_menu_of_a_new_layout)
{
    editor_world w;
    w.show();
    std::shared_ptr<menu> root;
    w.editor->build_propagation_menu(root);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->get_text(), L"ROOT");
    ASSERT_EQ(root->get_item_count(), 8);
    const wchar_t* ids[] = {L"ALL", L"POS", L"FOV", L"FLIP", L"WL", L"CL", L"OT", L"CF"};
    for (int i = 0; i < 8; ++i) {
        const auto holder = root->get_item(i);
        EXPECT_EQ(holder->get_id(), ids[i]);
        const auto sub = holder->get_sub_menu();
        ASSERT_TRUE(sub);
        ASSERT_EQ(sub->get_item_count(), 8);
        EXPECT_TRUE(sub->get_item(4)->is_separator());
        EXPECT_EQ(sub->get_item(2)->get_id(), std::wstring(ids[i]) + L"|SYNC");
        EXPECT_GT(sub->get_item(7)->get_command_id(), 0);
    }
    EXPECT_EQ(root->get_item(4)->get_text(), L"Window Level");
    EXPECT_TRUE(w.propagation().empty());

    const std::wstring all_current = L"ALL|CURRENT ALL|SERIES POS|CURRENT POS|SERIES FOV|CURRENT FOV|SERIES "
                                     L"FLIP|CURRENT FLIP|SERIES WL|CURRENT WL|SERIES CL|CURRENT CL|SERIES "
                                     L"OT|CURRENT OT|SERIES CF|CURRENT CF|SERIES";
    // Updating the items writes the default entries, eight of 33, and each group shows CURRENT and
    // SERIES checked.
    EXPECT_EQ(checked_items(root), all_current);
    EXPECT_EQ(w.propagation(), std::list<std::int32_t>(8, 33));

    struct step
    {
        const wchar_t* choose;
        std::list<std::int32_t> values;
    };
    // Each row lists the eight entries expected after its choice, on top of the choices before it.
    // An ALL choice rewrites all eight entries.
    const step steps[] = {
        {L"POS|SYNC", {36, 36, 33, 33, 33, 33, 33, 33}},
        {L"WL|SERIES", {36, 36, 33, 33, 1, 33, 33, 33}},
        {L"WL|STUDY", {36, 36, 33, 33, 17, 33, 33, 33}},
        {L"FOV|OFF", {36, 36, 32, 33, 17, 33, 33, 33}},
        {L"ALL|ALL", {34, 34, 34, 34, 18, 34, 34, 34}},
        {L"ALL|PATIENT", {10, 10, 10, 10, 10, 10, 10, 10}},
    };
    for (const auto& s : steps) {
        choose(root, s.choose);
        EXPECT_EQ(w.propagation(), s.values) << std::string(s.choose, s.choose + std::wcslen(s.choose));
    }
    EXPECT_EQ(checked_items(root).substr(0, 21), L"ALL|ALL ALL|PATIENT P");

    // Once POS differs from the other groups again, no item of the ALL group is checked.
    choose(root, L"POS|SYNC");
    const std::wstring checked = checked_items(root);
    EXPECT_EQ(checked.find(L"ALL|"), std::wstring::npos) << std::string(checked.begin(), checked.end());

    // The items hold the editor weakly: once it has gone they do nothing.
    const auto before = w.propagation();
    // Drops the test's editor pointer. The menu items only hold it weakly, so executing an item
    // afterwards changes no entry.
    w.editor.reset();
    root->find_item(L"CF|OFF")->execute();
    EXPECT_EQ(w.propagation(), before);
}

// A viewport of another type leaves the editor without a viewport. The fixed lists are still
// filled, choices show -1 and no grid has rows. The sync handler writes nothing to the layout, and
// adding criteria opens no criteria window.
TEST(hp_editor, a_viewport_of_another_class_leaves_the_handlers_inert)
{
    editor_world w;
    auto other = std::make_shared<db::hp_unknown_viewport_base<wchar_t>>();
    other->type_name = L"VIEWTYPE_3D";
    graphics::hp_viewport_edit edit;
    edit.layout = w.layout;
    edit.number = 1;
    edit.viewport = other;
    edit.site_only = 0;
    edit.personal_set = w.personal;
    edit.site_set = w.site;
    w.editor->set_viewport(edit);
    auto& e = *w.editor;
    // viewport is the editor's own member, and it stays null when the viewport's type is not
    // VIEWTYPE_2D.
    EXPECT_FALSE(e.viewport);
    EXPECT_EQ(e.lists[c::window_level][0], L"Original");
    EXPECT_EQ(e.value(c::window_level), -1);
    EXPECT_EQ(e.value(c::tiling), -1);
    EXPECT_EQ(e.study_criteria_rows(), 0);
    e.values[c::sync_type] = 2;
    e.on_sync_settings_changed();
    EXPECT_EQ(w.layout->get_sync_setting(L"VIEWTYPE_2D", 1, nullptr), -1);
    e.add_study_criteria();
    e.add_image_tag();
    EXPECT_TRUE(w.app->levels.empty());
}

} // namespace
