// Descriptions, ancestry, source nodes and identity of entity records.

#include "core/application.h"
#include "core/managers/node_manager.h"
#include "core/text/localisation_table.h"
#include "db/items/entity_records.h"
#include "db/items/records.h"
#include "db/items/report_base.h"

#include <gtest/gtest.h>

namespace vemi::db {
namespace {

// The header id is what a description shows as "Patient ID".
std::shared_ptr<patient_base> patient(const std::wstring& id)
{
    auto p = patient_base::create();
    p->header().id = id;
    return p;
}

std::shared_ptr<study_base> study(const std::wstring& description, const std::wstring& study_id)
{
    auto s = study_base::create();
    s->description = description;
    s->study_id = study_id;
    return s;
}

std::shared_ptr<series_base> series(const std::wstring& description, const std::wstring& number)
{
    auto s = series_base::create();
    s->description = description;
    s->series_number = number;
    return s;
}

std::shared_ptr<image_base> image(int instance, const std::wstring& uid)
{
    auto i = image_base::create();
    i->instance_number = instance;
    i->header().id = uid;
    return i;
}

// Links child under parent, expects set_parent to succeed, and returns the child so calls can
// nest.
template <class Child, class Parent>
std::shared_ptr<Child> under(std::shared_ptr<Child> child, const std::shared_ptr<Parent>& parent)
{
    EXPECT_TRUE(child->set_parent(parent));
    return child;
}

TEST(entity_records, descriptions)
{
    auto lone_patient = patient(L"P1");
    // One child at every level, so describing the patient with children walks down to the image.
    auto lone_study = under(study(L"Chest", L"S7"), lone_patient);
    auto lone_series = under(series(L"", L"3"), lone_study);
    auto lone_image = under(image(12, L"1.2.3"), lone_series);

    // Two studies stop the walk: the "patient with two studies" case shows only the patient's own
    // text.
    auto crowded = patient(L"P2");
    under(study(L"A", L"1"), crowded);
    under(study(L"B", L"2"), crowded);

    struct description_case
    {
        const char* what;
        std::shared_ptr<entity_record> record;
        bool with_children;
        const wchar_t* text;
    };
    // Rules shown by the cases: a null record gives empty text, an empty description reads
    // "unnamed", an empty id or number reads "undefined", instance -1 drops the Instance part, a
    // study without children appends its patient's ID, and a report gives empty text.
    const description_case cases[] = {
        {"empty", nullptr, true, L""},
        {"patient alone", lone_patient, false, L"Patient ID: P1"},
        {"patient with its lone chain", lone_patient, true,
         L"Patient ID: P1 | (Study) Description: Chest | Study ID: S7 | (Series) Description: unnamed | "
         L"Series Number: 3 | Instance: 12 | UID: 1.2.3"},
        {"patient with two studies", crowded, true, L"Patient ID: P2"},
        {"study under a patient", lone_study, false,
         L"(Study) Description: Chest | Study ID: S7 | Patient ID: P1"},
        {"study without parent", study(L"", L""), false, L"(Study) Description: unnamed | Study ID: undefined"},
        {"series", lone_series, true, L"(Series) Description: unnamed | Series Number: 3"},
        {"series without number", series(L"Axial", L""), false,
         L"(Series) Description: Axial | Series Number: undefined"},
        {"image", lone_image, false, L"Instance: 12 | UID: 1.2.3"},
        {"image without instance", image(-1, L"9.8"), false, L"UID: 9.8"},
        {"report", report_base::create(), false, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe_entity(c.record, c.with_children), c.text) << c.what;
}

TEST(entity_records, ancestors)
{
    auto p = patient(L"P");
    auto st = under(study(L"", L""), p);
    auto se = under(series(L"", L""), st);
    auto im = under(image(1, L"U"), se);
    // The records are converted to entity_record pointers so they compare with the out parameters.
    std::shared_ptr<entity_record> op = p, ost = st, ose = se, oim = im;

    // The four slots are patient, study, series and image. Slots below the given record are null,
    // for example d for a series.
    std::shared_ptr<entity_record> a, b, c, d;
    get_entity_ancestors(se, a, b, c, d);
    EXPECT_EQ(a, op);
    EXPECT_EQ(b, ost);
    EXPECT_EQ(c, ose);
    EXPECT_EQ(d, nullptr);
    get_entity_ancestors(im, a, b, c, d);
    EXPECT_EQ(d, oim);
    EXPECT_EQ(a, op);
    // A series without parent fills only its own slot.
    auto orphan = series(L"", L"");
    get_entity_ancestors(orphan, a, b, c, d);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(c, std::shared_ptr<entity_record>(orphan));
    // A report sits in no slot, and all four come back null.
    get_entity_ancestors(report_base::create(), a, b, c, d);
    EXPECT_TRUE(!a && !b && !c && !d);
}

TEST(entity_records, identity)
{
    // Every call builds an identical study, so each change below is compared against an untouched
    // copy.
    auto base = [] {
        auto s = study(L"", L"");
        s->header().id = L"1.2";
        s->header().value = 5;
        s->header().pair1_text = L"SRC";
        s->header().pair1_value = 9;
        return s;
    };
    using change = void (*)(item_header<wchar_t>&);
    // Each entry alters one header field. Any single change must make compare_entity_records
    // return 0.
    const std::pair<const char*, change> changes[] = {
        {"id", [](item_header<wchar_t>& h) { h.id = L"1.3"; }},
        {"value", [](item_header<wchar_t>& h) { h.value = 6; }},
        {"type", [](item_header<wchar_t>& h) { h.type = L"X"; }},
        {"version", [](item_header<wchar_t>& h) { h.version = L"X"; }},
        {"source", [](item_header<wchar_t>& h) { h.pair1_text = L"OTHER"; }},
        {"source number", [](item_header<wchar_t>& h) { h.pair1_value = 10; }},
        {"source number, high half", [](item_header<wchar_t>& h) { h.pair1_value += std::int64_t(1) << 32; }},
    };
    EXPECT_EQ(compare_entity_records(base(), base()), 1);
    auto other_description = base();
    other_description->description = L"different";
    EXPECT_EQ(compare_entity_records(base(), other_description), 1); // fields beyond the header do not count
    for (const auto& [what, apply] : changes) {
        auto b = base();
        apply(b->header());
        EXPECT_EQ(compare_entity_records(base(), b), 0) << what;
    }
    auto as_series = series(L"", L"");
    // Same header as the study except for the kind, and that alone makes the records unequal.
    as_series->header() = base()->header();
    as_series->header().kind = item_kind::series;
    EXPECT_EQ(compare_entity_records(base(), as_series), 0);
}

// A node manager that answers a number of nodes for any source identifier.
class counting_node_manager final : public node_manager
{
public:
    explicit counting_node_manager(int count) : node_manager(nullptr), m_count(count) {}
    bool set_node_type(const std::shared_ptr<node_type>&, int) override { return false; }
    void get_node_types(std::list<std::shared_ptr<node_type>>&) override {}
    std::shared_ptr<node_type> find_node_type(const std::wstring&) override { return nullptr; }
    int next_node_number() override { return 0; }
    std::shared_ptr<node> get_root() override { return nullptr; }
    // Remembers the source uid it was asked for and appends m_count nodes.
    void find_nodes_by_source_uid(const std::shared_ptr<node>&, const std::wstring& source_uid,
                                  std::list<std::shared_ptr<node>>& out) override
    {
        asked = source_uid;
        for (int i = 0; i < m_count; ++i) {
            // Opaque stand-ins: the function only hands them back.
            auto owner = std::make_shared<int>(i);
            // The aliasing constructor shares ownership with the int, which stays alive as long as
            // any copy of the node pointer. The pointer is never dereferenced here.
            out.push_back(std::shared_ptr<node>(owner, reinterpret_cast<node*>(owner.get())));
        }
    }
    void find_nodes_by_session(const std::shared_ptr<node>&, const std::shared_ptr<session>&, int,
                               std::list<std::shared_ptr<node>>&) override
    {
    }
    void find_nodes_by_connection(const std::shared_ptr<node>&, const std::shared_ptr<connection>&, int,
                                  std::list<std::shared_ptr<node>>&) override
    {
    }
    void find_nodes_by_connection_type(const std::shared_ptr<node>&, const std::shared_ptr<connection_type>&, int,
                                       std::list<std::shared_ptr<node>>&) override
    {
    }
    void find_nodes_by_type(const std::shared_ptr<node>&, const std::wstring&, int,
                            std::list<std::shared_ptr<node>>&) override
    {
    }
    std::shared_ptr<node> find_node_by_source_uid(const std::wstring&, const std::shared_ptr<node>&) override
    {
        return nullptr;
    }
    std::shared_ptr<node> find_node_by_number(int, const std::shared_ptr<node>&) override { return nullptr; }

    std::wstring asked;

private:
    int m_count;
};

// get_node_manager returns null until a test assigns nodes.
class nodes_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<node_manager> get_node_manager() const override { return nodes; }
    std::shared_ptr<counting_node_manager> nodes;

private:
    localisation_table m_table;
};

TEST(entity_records, source_node)
{
    auto p = patient(L"P");
    // The patient, as root of the tree, carries the source identifier the lookup must use.
    p->header().pair1_text = L"SOURCE-1";
    auto s = under(study(L"", L""), p);
    auto app = std::make_shared<nodes_application>();
    // No node manager.
    EXPECT_EQ(find_source_node_of_entity(app, L"", s), nullptr);
    struct node_case
    {
        int count;
        const wchar_t* key;
        bool found;
    };
    // Outcomes by node count and key: 0 nodes finds nothing; 1 node is found with either key; 2
    // nodes are found with an empty key but not with "X".
    for (const auto& c : {node_case{0, L"", false}, node_case{1, L"", true}, node_case{1, L"X", true},
                          node_case{2, L"", true}, node_case{2, L"X", false}}) {
        app->nodes = std::make_shared<counting_node_manager>(c.count);
        EXPECT_EQ(find_source_node_of_entity(app, c.key, s) != nullptr, c.found) << c.count;
        // asked is set even when no node comes back, which shows the manager was queried with the
        // root's pair1_text.
        EXPECT_EQ(app->nodes->asked, L"SOURCE-1"); // the root's source identifier
    }
    // A tree without source identifier asks nobody.
    app->nodes = std::make_shared<counting_node_manager>(1);
    // A parentless study with an empty source identifier returns null without querying the
    // manager, so asked stays empty.
    EXPECT_EQ(find_source_node_of_entity(app, L"", study(L"", L"")), nullptr);
    EXPECT_EQ(app->nodes->asked, L"");
}

} // namespace
} // namespace vemi::db
