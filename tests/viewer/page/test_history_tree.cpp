/*
 * Tests history_tree: how it groups opened patients into elements, builds the patient menu, orders
 * studies and series from preferences, and fills element texts and view marks. source_node
 * supplies the grouping flag, and sorting_application supplies preferences. The helpers make
 * patients, studies and series with chosen record fields, and study_order and series_order read
 * back the children in tree order. Each test fills a tree with add_patients and then inspects its
 * elements, its header callback or its menu.
 */
#include "viewer_test_support.h"

#include "core/managers/node_base.h"
#include "core/runtime/operation_result.h"
#include "db/items/records.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "viewer/page/history_tree.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

// A source node whose grouping flag the test sets.
class source_node final : public node_base
{
public:
    // Only the name and the grouping flag vary; node_base gets a null parent and empty remaining
    // fields.
    source_node(const std::wstring& name, int grouping)
        : node_base(nullptr, {}, L"", name, L"", {}), m_grouping(grouping)
    {
    }
    // A nonzero flag makes patients of this source that share an ID share one element, as the
    // first test shows.
    int get_grouping_flag() override { return m_grouping; }

private:
    int m_grouping;
};

// An application whose preferences hold "SORTST" and "SORTSR" when given.
class sorting_application final : public viewer_application
{
public:
    // Returns the preferences built by set_orders, which are null until it is called; a given
    // out-parameter site is reset to empty.
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        if (site)
            site->reset();
        return prefs;
    }
    // Rebuilds the preferences on each call: one "VIEWER" group inside a "PS" set. A negative
    // order leaves its key out, so the tree's default applies; other values are stored as unsigned
    // chars.
    void set_orders(int studies, int series)
    {
        prefs = db::preference_set_base<wchar_t>::create();
        auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"");
        auto group = property_map_base<wchar_t>::create(L"VIEWER", true, -1, 0);
        if (studies >= 0)
            group->set_uchar(L"SORTST", std::uint8_t(studies));
        if (series >= 0)
            group->set_uchar(L"SORTSR", std::uint8_t(series));
        set->add_group(group);
        prefs->groups[L"PS"].push_back(set);
    }
    std::shared_ptr<preference_set> prefs;
};

std::shared_ptr<opened_patient> make_patient(const std::wstring& id, const std::wstring& name,
                                             const std::shared_ptr<node>& source, std::int64_t sequence = 0)
{
    auto p = opened_patient::create();
    auto record = db::patient_base::create();
    record->header().id = id;
    // The sequence goes into the record header's value; the menu test gives the two otherwise
    // identical "P2&x" patients 7 and 8.
    record->header().value = sequence;
    record->name_alphabetic = name;
    record->sex = L"F";
    p->set_record(record);
    p->set_source_node(source);
    return p;
}

std::shared_ptr<opened_study> add_study(const std::shared_ptr<opened_patient>& p, const std::wstring& accession,
                                        int year = 0, const std::wstring& description = L"Chest")
{
    auto s = opened_study::create();
    auto record = db::study_base::create();
    record->accession_number = accession;
    record->description = description;
    // A zero year leaves the study date unset; any other year sets the first of January.
    if (year)
        record->study_date.set_date(year, 1, 1);
    s->set_record(record);
    p->add_study(s);
    return s;
}

std::shared_ptr<opened_series> add_series(const std::shared_ptr<opened_study>& s, const std::wstring& number)
{
    auto series = opened_series::create();
    auto record = db::series_base::create();
    record->series_number = number;
    // Every series claims 12 images, the count shown in brackets while a series downloads.
    record->image_count = 12;
    series->set_record(record);
    s->add_series(series);
    return series;
}

// The accession numbers of a patient element's studies, in the tree's order.
std::vector<std::wstring> study_order(const history_element& patient)
{
    std::vector<std::wstring> out;
    for (const auto& s : patient.children)
        out.push_back(s->study()->get_record()->accession_number);
    return out;
}

std::vector<std::wstring> series_order(const history_element& study)
{
    std::vector<std::wstring> out;
    for (const auto& s : study.children)
        out.push_back(s->series()->get_record()->series_number);
    return out;
}

TEST(history_tree, grouping_source_shares_one_element_per_patient_id)
{
    auto app = std::make_shared<viewer_application>();
    auto grouping = std::make_shared<source_node>(L"Local & Co", 1);
    auto plain = std::make_shared<source_node>(L"Remote", 0);
    history_tree tree(app);
    std::vector<std::wstring> header(3);
    tree.on_header_line = [&](int line, const std::wstring& text) { header[std::size_t(line)] = text; };

    auto first = make_patient(L"P1", L"Doe^Jane", grouping);
    auto second = make_patient(L"P1", L"Doe^Janet", grouping);
    auto third = make_patient(L"P2&x", L"Roe^Rick", plain, 7);
    auto fourth = make_patient(L"P2&x", L"Roe^Rick", plain, 8);
    auto s1 = add_study(first, L"A1");
    auto s2 = add_study(second, L"A2");
    add_series(s2, L"3");
    add_study(third, L"A3");
    add_study(fourth, L"A4");
    tree.add_patients({first, second, third, fourth});

    // The two "P1" patients of the grouping source merge, while the two "P2&x" patients of the
    // plain source stay apart: 4 patients, 3 elements.
    ASSERT_EQ(tree.patients().size(), 3u);
    const auto shared = tree.patients().front();
    EXPECT_EQ(shared->patient(), first);
    EXPECT_EQ(shared->children.size(), 2u) << "the studies of both patients";
    EXPECT_EQ(tree.get_current_patient(), shared) << "the first opened patient is shown";
    // The header reaches on_header_line as ID, name with the caret turned into a space, and sex,
    // taken from the first patient.
    EXPECT_EQ(header, (std::vector<std::wstring>{L"P1", L"Doe Jane", L"F"}));

    // Closing a study or series of the second grouped patient removes it.
    std::list<std::shared_ptr<opened_series>> series_of_second;
    s2->get_series_list(series_of_second, -1, true);
    // Removing s2's only series leaves its study element in place with no children.
    tree.remove_series(series_of_second.front().get());
    EXPECT_TRUE(tree.find_study_element(s2.get())->children.empty());
    // Removing the study drops its element, leaving the shared element with s1's study alone.
    tree.remove_study(s2.get());
    EXPECT_EQ(tree.find_study_element(s2.get()), nullptr);
    EXPECT_EQ(shared->children.size(), 1u);

    // Closing the patient on display empties the header.
    tree.remove_patient(first.get());
    EXPECT_EQ(tree.get_current_patient(), nullptr);
    EXPECT_EQ(header, (std::vector<std::wstring>{L"", L"", L""}));
    EXPECT_EQ(tree.patients().size(), 2u);
    (void)s1;
}

TEST(history_tree, patient_menu_groups_ids_and_marks_the_current_patient)
{
    auto app = std::make_shared<viewer_application>();
    auto root = std::make_shared<source_node>(L"Root", 1);
    auto folder = std::make_shared<source_node>(L"Sources", 1);
    auto grouping = std::make_shared<source_node>(L"Local & Co", 1);
    auto plain = std::make_shared<source_node>(L"Remote", 0);
    // Sources form Root, then Sources, then "Local & Co", with Remote under Root; menu titles show
    // the path below the root.
    folder->set_parent(root, 0);
    grouping->set_parent(folder, 0);
    plain->set_parent(root, 0);
    history_tree tree(app);
    // No opened patients give an empty menu.
    EXPECT_TRUE(tree.build_patient_menu({}).empty());

    auto a = make_patient(L"P1", L"Doe^Jane", grouping);
    auto b = make_patient(L"P1", L"Doe^Janet", grouping);
    auto c = make_patient(L"P2&x", L"Roe^Rick", plain, 7);
    auto d = make_patient(L"P2&x", L"Roe^Rick", plain, 8);
    auto e = make_patient(L"P3", L"Tom&Jerry", grouping);
    auto f = make_patient(L"P3", L"Tom&Jerry", grouping);
    const std::list<std::shared_ptr<opened_patient>> opened{a, b, c, d, e, f};
    tree.add_patients(opened);
    // The selected patient is the one whose entry gets the check mark.
    tree.select_patient(d);

    const auto menu = tree.build_patient_menu(opened);
    struct expected_entry
    {
        const wchar_t* text;
        bool separator, disabled, checked;
    };
    // Each source gets a disabled title, then one entry per element indented by 8 spaces, with a
    // separator between sources. A merged element lists its ID and then each distinct name, so the
    // two "Tom&Jerry" patients show one name. Every "&" is doubled, and the two unmerged "P2&x"
    // patients give two equal lines, the second checked for d.
    const expected_entry expected[] = {
        {L"Sources/Local && Co", false, true, false}, // data: "&" doubled, never a mnemonic
        {L"        P1 / Doe Jane / Doe Janet", false, false, false},
        {L"        P3 / Tom&&Jerry", false, false, false},
        {L"", true, false, false},
        {L"Remote", false, true, false},
        {L"        P2&&x / Roe Rick", false, false, false},
        {L"        P2&&x / Roe Rick", false, false, true},
    };
    ASSERT_EQ(menu.size(), std::size(expected));
    // Commands count up from first_menu_command over every entry except separators, disabled
    // titles included.
    int command = history_tree::first_menu_command;
    for (std::size_t i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu[i].text, expected[i].text);
        EXPECT_EQ(menu[i].separator, expected[i].separator);
        EXPECT_EQ(menu[i].disabled, expected[i].disabled);
        EXPECT_EQ(menu[i].checked, expected[i].checked);
        if (!menu[i].separator) {
            EXPECT_EQ(menu[i].command, command++);
        }
    }
    // A merged entry carries the first patient of its element.
    EXPECT_EQ(menu[1].patient, a);
    EXPECT_EQ(menu[6].patient, d);
}

// The preference values, -1 leaving a key out, and the accession and series numbers expected in
// tree order.
struct order_case
{
    int studies, series;
    std::vector<std::wstring> study_order, series_order;
};

TEST(history_tree, sorts_the_current_patient_by_the_preferred_orders)
{
    // Order 1 is natural: studies descend A10, A9, A1, "", and series ascend 1, 2, 10, then the
    // 25-digit run, compared by value without overflow. Order 2 for studies, or no key, sorts by
    // date, newest first after the unset date: "" then A9 (2005), A1 (2001), A10 (1999). Undated
    // series stay as added, whether their key is missing or 0.
    const order_case cases[] = {
        // Accession numbers descending, series numbers ascending, both
        // natural; 25-digit runs compare by value.
        {1, 1, {L"A10", L"A9", L"A1", L""}, {L"1", L"2", L"10", L"9999999999999999999999999"}},
        // 2 or missing: by date, newest first, an unset date first.
        {2, -1, {L"", L"A9", L"A1", L"A10"}, {L"1", L"2", L"9999999999999999999999999", L"10"}},
        {-1, 0, {L"", L"A9", L"A1", L"A10"}, {L"1", L"2", L"9999999999999999999999999", L"10"}},
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.studies << " " << c.series);
        auto app = std::make_shared<sorting_application>();
        app->set_orders(c.studies, c.series);
        auto source = std::make_shared<source_node>(L"Local", 0);
        auto p = make_patient(L"P", L"N", source);
        add_study(p, L"A1", 2001);
        add_study(p, L"A10", 1999);
        add_study(p, L"A9", 2005);
        auto undated = add_study(p, L"", 0);
        // The series of the undated study, without dates: stable by date.
        for (const wchar_t* number : {L"1", L"2", L"9999999999999999999999999", L"10"})
            add_series(undated, number);
        // Each case gets its own application and tree, so one case's preferences never reach the
        // next.
        history_tree tree(app);
        tree.add_patients({p});
        const auto current = tree.get_current_patient();
        ASSERT_TRUE(current);
        EXPECT_EQ(study_order(*current), c.study_order);
        const auto study = tree.find_study_element(undated.get());
        ASSERT_TRUE(study);
        EXPECT_EQ(series_order(*study), c.series_order);
    }
}

TEST(history_tree, texts_counts_and_marks)
{
    auto app = std::make_shared<viewer_application>();
    // The table supplies the text that replaces an empty study description.
    app->table = localisation_table({{"PG_VIEWER_HISTORY_DEFAULT_STUDY_DESC_UNDEF", L"Undefined"}});
    auto source = std::make_shared<source_node>(L"Local", 0);
    auto p = make_patient(L"P", L"N", source);
    auto study = add_study(p, L"A", 0, L"");
    auto loading = add_series(study, L"");
    auto held = add_series(study, L"4");
    auto other = make_patient(L"Q", L"M", source);
    auto other_series = add_series(add_study(other, L"B"), L"1");
    // loading gets state 8 and held gets state 0 with 3 images attached; the texts below show
    // which count each one reports.
    operation_result downloading;
    downloading.state = 8;
    loading->set_status(downloading);
    operation_result done;
    done.state = 0;
    held->set_status(done);
    held->set_image(opened_image::create(), 0, 3);
    history_tree tree(app);
    tree.add_patients({p, other});

    const auto study_element = tree.find_study_element(study.get());
    ASSERT_TRUE(study_element);
    // A study without a date gets an empty first text, and its empty description is replaced by
    // the localised "Undefined".
    EXPECT_EQ(study_element->first_text, L"") << "no date";
    EXPECT_EQ(study_element->second_text, L"Undefined");
    const auto loading_element = tree.find_series_element(loading.get());
    EXPECT_EQ(loading_element->first_text, L"");
    EXPECT_EQ(loading_element->second_text, L"(12)") << "the record's count while downloading";
    // The count of held comes from the 3 images set on it, not from the record's 12.
    EXPECT_EQ(history_tree::get_image_count(*held), 3) << "the images held once loaded";

    // Marks: the active view shows `held`, another view `loading`.
    EXPECT_TRUE(tree.update_marks({held}, {loading}, false));
    const auto held_element = tree.find_series_element(held.get());
    EXPECT_EQ(held_element->shown_in_active_view, 1);
    EXPECT_EQ(loading_element->shown_elsewhere, 1);
    EXPECT_FALSE(tree.update_marks({held}, {loading}, false)) << "nothing changed";
    // Following the active view of another patient switches to it.
    EXPECT_TRUE(tree.update_marks({other_series}, {}, true));
    EXPECT_EQ(tree.get_current_patient()->patient(), other);
    EXPECT_EQ(tree.find_series_element(other_series.get())->shown_in_active_view, 1);
}

} // namespace
} // namespace vemi::test
