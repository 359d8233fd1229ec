// The view type registry, the view type base's defaults and the selection
// rules of the view window base.

#include "view_test_support.h"

#include "database/view/database_view_type.h"
#include "database/view/database_view_type_manager.h"
#include "database/view/database_view_type_wnd.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

// A view type with no window whose defaults are A = 1 and B = 2; with `defaults` false it reports
// failure and writes nothing.
class named_type final : public database_view_type
{
public:
    using database_view_type::database_view_type;
    std::shared_ptr<database_view_type_wnd> create_window(const std::shared_ptr<base_wnd>&) override
    {
        return nullptr;
    }
    bool fill_default_preferences(property_map_base<wchar_t>& group) override
    {
        if (!defaults)
            return false;
        group.set_int(L"A", 1);
        group.set_int(L"B", 2);
        return true;
    }
    bool defaults = true;
};

std::shared_ptr<view_application> make_app() { return std::make_shared<view_application>(); }

// Adding with set(x, 1) returns 1 and broadcasts 2600 with the type's address. A second type of
// the same name is refused with 0 and no event. Removing with set(x, 0) works only for the
// registered object itself and broadcasts 2601. Lookup by name is case-sensitive.
TEST(view_type_registry, refuses_duplicates_and_removes_by_identity)
{
    auto app = make_app();
    auto registry = create_database_view_type_manager(app, L"");
    event_recorder log(app, {2600, 2601});
    auto first = std::make_shared<named_type>(app, L"OSDBTYPE_STUDIES_SERIES_ICONS", L"Studies/Series/Icons");
    auto twin = std::make_shared<named_type>(app, L"OSDBTYPE_STUDIES_SERIES_ICONS", L"Other");
    EXPECT_EQ(registry->set(first, 1), 1);
    EXPECT_EQ(registry->set(twin, 1), 0);
    EXPECT_EQ(registry->get_items().size(), 1u);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].id, 2600);
    EXPECT_EQ(log.events[0].a, reinterpret_cast<std::intptr_t>(first.get()));

    EXPECT_EQ(registry->set(twin, 0), 0) << "only the registered object itself can be removed";
    EXPECT_EQ(log.events.size(), 1u);
    EXPECT_EQ(registry->find_by_name(L"OSDBTYPE_STUDIES_SERIES_ICONS"), first);
    EXPECT_EQ(registry->find_by_name(L"osdbtype_studies_series_icons"), nullptr);
    EXPECT_EQ(registry->set(first, 0), 1);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[1].id, 2601);
}

// Destroying the registry broadcasts 2601 for each type still in it; the first event recorded is
// the 2600 of the add.
TEST(view_type_registry, announces_removal_of_remaining_types_at_its_end)
{
    auto app = make_app();
    event_recorder log(app, {2600, 2601});
    auto type = std::make_shared<named_type>(app, L"T", L"T");
    {
        auto registry = create_database_view_type_manager(app, L"");
        registry->set(type, 1);
    }
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[1].id, 2601);
    EXPECT_EQ(log.events[1].a, reinterpret_cast<std::intptr_t>(type.get()));
}

// Save DB Filters reads 1 only when there are settings, a System section and a value of exactly 1;
// rows lacking any of these, or holding 0 or 2, read 0. Global filters start at 0 whatever the
// settings.
TEST(view_type_registry, save_filters_follows_the_system_settings)
{
    struct row
    {
        bool settings;
        bool section;
        int value; // -1: no value
        int expected;
    };
    const row rows[] = {{false, false, -1, 0}, {true, false, -1, 0}, {true, true, -1, 0},
                        {true, true, 1, 1},    {true, true, 2, 0},   {true, true, 0, 0}};
    for (const row& r : rows) {
        auto app = make_app();
        if (r.settings) {
            app->settings = xml::create_pdoc(nullptr);
            ASSERT_TRUE(app->settings->create_default());
            if (r.section) {
                auto system = app->settings->new_dictionary();
                // A value of -1 in a row leaves the System section empty.
                if (r.value >= 0)
                    system->set_integer(L"Save DB Filters", r.value);
                app->settings->set_dictionary(L"System", system);
            }
        }
        auto registry = create_database_view_type_manager(app, L"");
        EXPECT_EQ(registry->get_save_filters(), r.expected) << r.settings << r.section << r.value;
        EXPECT_EQ(registry->get_global_filters(), 0);
        registry->set_global_filters(1);
        EXPECT_EQ(registry->get_global_filters(), 1);
    }
}

// register_default_preferences fills the type's group in PS_DB_VIEWTYPES and, when called again,
// adds only missing keys, so A keeps 7 and B comes back as 2. It returns false when the type's
// defaults fail or when the application has no default set.
TEST(view_type_base, default_preferences_merge_without_overwriting)
{
    auto app = make_app();
    auto type = std::make_shared<named_type>(app, L"VT", L"VT");
    const auto set = app->defaults->find_property_set(L"PS_DB_VIEWTYPES");
    EXPECT_TRUE(type->register_default_preferences());
    auto group = set->find_group(L"VT");
    ASSERT_TRUE(group);
    group->set_int(L"A", 7);
    group->remove_property(L"B");
    EXPECT_TRUE(type->register_default_preferences());
    int error = 0;
    EXPECT_EQ(group->get_int(L"A", error, nullptr), 7) << "an existing value stays";
    EXPECT_EQ(group->get_int(L"B", error, nullptr), 2) << "a missing key is added";
    EXPECT_EQ(group->count(), 2u);

    type->defaults = false;
    EXPECT_FALSE(type->register_default_preferences());
    app->defaults.reset();
    type->defaults = true;
    EXPECT_FALSE(type->register_default_preferences());
}

// A window base serving a fixed selection, held by an area with a node.
class selection_wnd final : public database_view_type_wnd
{
public:
    using database_view_type_wnd::database_view_type_wnd;
    // Count and presence both come from get_selection, which filters the fixed list by kind, with
    // -1 taking every item.
    bool has_selection(int kind) override { return get_selection_count(kind) > 0; }
    int get_selection_count(int kind) override
    {
        record_list l;
        get_selection(kind, l);
        return int(l.size());
    }
    void get_selection(int kind, record_list& out) override
    {
        for (const auto& s : selection)
            if (kind == -1 || s->kind() == kind)
                out.push_back(s);
    }
    std::shared_ptr<node> get_source_node() const override { return source; }
    record_list selection;
    std::shared_ptr<node> source;
};

// A patient with one study, two series under it and one image under the first series; the
// patient's id comes from the argument, so two trees built with one id have patients with equal
// headers.
struct tree
{
    std::shared_ptr<db::patient_base> patient = db::patient_base::create();
    std::shared_ptr<db::study_base> study = db::study_base::create();
    std::shared_ptr<db::series_base> series1 = db::series_base::create();
    std::shared_ptr<db::series_base> series2 = db::series_base::create();
    std::shared_ptr<db::image_base> image = db::image_base::create();
    explicit tree(const std::wstring& id)
    {
        patient->header().id = id;
        study->set_parent(patient);
        series1->set_parent(study);
        series2->set_parent(study);
        image->set_parent(series1);
    }
};

// Here an action is allowed only when there is a source node with the right capabilities and a
// non-empty selection: with this node export, media and open pass while delete, modify and attach
// do not, and clearing the selection or dropping the node refuses everything.
TEST(view_window_base, folder_source_allows_export_and_open_only)
{
    auto app = make_app();
    auto type = std::make_shared<named_type>(app, L"VT", L"VT");
    auto w = std::make_shared<selection_wnd>(type);
    tree t(L"P1");
    w->selection = {t.study};
    // The folder source answers 2, 3, 4, 7 and 9.
    w->source = std::make_shared<capability_node>(app, std::vector<int>{2, 3, 4, 7, 9});
    EXPECT_FALSE(w->can_delete(1));
    EXPECT_FALSE(w->can_modify(1));
    EXPECT_FALSE(w->can_attach(1));
    EXPECT_TRUE(w->can_export(1));
    EXPECT_TRUE(w->can_create_media(1));
    EXPECT_TRUE(w->can_open(1));
    database_view_type_wnd::record_list items;
    EXPECT_FALSE(w->get_items_to_delete(1, items));
    EXPECT_TRUE(w->get_items_to_export(1, items));
    EXPECT_EQ(items.size(), 1u);
    w->selection.clear();
    EXPECT_FALSE(w->can_export(1));
    EXPECT_FALSE(w->can_open(1));
    w->source.reset();
    w->selection = {t.study};
    EXPECT_FALSE(w->can_export(1)) << "no node, nothing allowed";
    EXPECT_EQ(w->get_item_to_modify(1), nullptr);
}

// Modify needs exactly one selected item. Attach needs a non-empty selection whose items share one
// parent: two series of one study pass, series of two different studies do not.
TEST(view_window_base, modify_needs_one_item_and_attach_one_parent)
{
    auto app = make_app();
    auto type = std::make_shared<named_type>(app, L"VT", L"VT");
    auto w = std::make_shared<selection_wnd>(type);
    w->source = std::make_shared<capability_node>(app, std::vector<int>{1, 2, 5, 6, 7});
    tree a(L"A"), b(L"B");
    w->selection = {a.study, b.study};
    EXPECT_FALSE(w->can_modify(1));
    w->selection = {a.study};
    EXPECT_TRUE(w->can_modify(1));
    EXPECT_EQ(w->get_item_to_modify(1), a.study);
    w->selection = {a.series1, a.series2};
    EXPECT_TRUE(w->can_attach(2));
    w->selection = {a.series1, b.series1};
    EXPECT_FALSE(w->can_attach(2));
    w->selection = {};
    EXPECT_FALSE(w->can_attach(2));
}

// For images, get_selection_context keeps all four items but lists patients with equal headers
// once, in order of first appearance, so `a` and `a_again` count as one patient. The patient and
// study it reports are those of the first item; for a selected patient the study is nullptr.
TEST(view_window_base, selection_context_of_images_of_two_patients)
{
    auto app = make_app();
    auto type = std::make_shared<named_type>(app, L"VT", L"VT");
    auto w = std::make_shared<selection_wnd>(type);
    tree a(L"A"), b(L"B"), a_again(L"A");
    auto second_image = db::image_base::create();
    second_image->set_parent(a.series2);
    w->selection = {a.image, second_image, b.image, a_again.image};
    database_view_type_wnd::record_list items, patients;
    std::shared_ptr<database_view_type_wnd::record> patient, study;
    w->get_selection_context(3, items, &patients, &patient, &study);
    EXPECT_EQ(items.size(), 4u);
    ASSERT_EQ(patients.size(), 2u) << "patients with an equal header count once";
    EXPECT_EQ(patients.front(), a.patient);
    EXPECT_EQ(patients.back(), b.patient);
    EXPECT_EQ(patient, a.patient);
    EXPECT_EQ(study, a.study);

    w->selection = {a.patient};
    items.clear();
    w->get_selection_context(0, items, nullptr, &patient, &study);
    EXPECT_EQ(patient, a.patient);
    EXPECT_EQ(study, nullptr);
}

} // namespace
} // namespace vemi::test
