// The 2D exports: the settings record and its stored bytes, reading and
// storing "EXPCUSTOM1" / "EXPTEMP1", the settings dialogs, and the custom and
// templated exports with their refusals, image choices and folders.

#include "view2d_test_files.h"
#include "support/blob_bytes.h"
#include "support/temp_folder.h"

#include "core/runtime/file_utils.h"
#include "core/values/blob.h"
#include "core/values/property_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "db/xml/xml_pdoc.h"
#include "graphics/container_action.h"
#include "viewer/container/actions/container_output_actions.h"
#include "viewer/container/ocontainer_wnd.h"
#include "viewer/view2d/view_type_2D_export_info.h"
#include "viewer/view2d/view_type_2D_export_template.h"
#include "viewer/view2d/view_type_2D_export_windows.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace vemi;
using namespace vemi::view2d_testing;
using vemi::test::content_of;

std::vector<std::uint8_t> written(const custom_property_value& value)
{
    // The blob is created with 0, the unswapped order of the round trip below. The written bytes
    // are returned so that exact byte lists can be compared.
    auto b = core::blob::create(0);
    value.write(*b, -1);
    return content_of(*b);
}

TEST(view_type_2D_export_info, stored_bytes_of_a_default_record_and_a_named_template)
{
    const auto info = create_view_type_2D_export_info();
    // The stored bytes of a default record and of a template named "CT" are pinned exactly. Any
    // change in field order or size breaks these comparisons.
    EXPECT_EQ(written(*info), (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    auto ct = create_view_type_2D_export_template();
    ct->name = L"CT";
    EXPECT_EQ(written(*ct),
              (std::vector<std::uint8_t>{2, 0, 0, 0, 'C', 'T', 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 8}));

    // Round trip, in both byte orders.
    for (int swap : {0, 1}) {
        // Every field set here differs from its default, so equals has to compare them all. The
        // reader must rewind with seek_read(0) before reading.
        info->format = 3;
        info->naming_template = L"PatientID_Series";
        info->add_dicomdir = 1;
        ct->source = 2;
        ct->width = 1024;
        ct->rulers = true;
        info->templates = {create_view_type_2D_export_template(), ct};
        auto b = core::blob::create(swap);
        info->write(*b, -1);
        auto back = create_view_type_2D_export_info();
        b->seek_read(0);
        ASSERT_TRUE(back->read(*b, -1)) << swap;
        EXPECT_TRUE(back->equals(*info));
        ASSERT_EQ(back->templates.size(), 2u);
        EXPECT_EQ(back->templates.back()->name, L"CT");
        EXPECT_EQ(back->templates.back()->width, 1024);
        EXPECT_EQ(find_export_template(*back, L"CT"), back->templates.back());
        // Lookup is by name. The empty name finds the unnamed default template at the front, and
        // an unknown name gives null.
        EXPECT_EQ(find_export_template(*back, L""), back->templates.front());
        EXPECT_FALSE(find_export_template(*back, L"MR"));
    }
}

TEST(view_type_2D_export_info, damaged_records_fail_to_read)
{
    // A template count above the limit; the limit itself reads as far as the
    // bytes go.
    for (const auto& [count, expect] : {std::pair{100001u, false}, std::pair{100000u, false}, std::pair{0u, true}}) {
        auto b = core::blob::create(0);
        const std::uint8_t head[] = {0, 0, 0, 1, 1, 0};
        b->write_bytes(head, 6);
        b->write_wstring(L"");
        b->write_bytes(head, 2);
        b->write_int32(static_cast<std::int32_t>(count));
        b->seek_read(0);
        auto info = create_view_type_2D_export_info();
        EXPECT_EQ(info->read(*b, -1), expect) << count;
    }
    // A truncated second template: the first one stays.
    auto full = create_view_type_2D_export_info();
    full->templates = {create_view_type_2D_export_template(), create_view_type_2D_export_template()};
    full->templates.front()->name = L"CT";
    auto b = core::blob::create(0);
    full->write(*b, -1);
    const auto all = content_of(*b);
    auto cut = core::blob::create(0);
    // Dropping the last 3 bytes cuts into the second template. The read fails, yet the first
    // template, "CT", is kept in `templates`.
    cut->write_bytes(all.data(), static_cast<std::uint32_t>(all.size() - 3));
    cut->seek_read(0);
    auto info = create_view_type_2D_export_info();
    EXPECT_FALSE(info->read(*cut, -1));
    ASSERT_EQ(info->templates.size(), 1u);
    EXPECT_EQ(info->templates.front()->name, L"CT");
    // Every shorter prefix fails and never crashes.
    for (std::size_t n = 0; n < all.size(); ++n) {
        auto part = core::blob::create(0);
        part->write_bytes(all.data(), static_cast<std::uint32_t>(n));
        part->seek_read(0);
        EXPECT_FALSE(create_view_type_2D_export_info()->read(*part, -1)) << n;
    }
}

TEST(view_type_2D_export_info, copies_own_their_templates_and_keep_names_only_through_the_record)
{
    auto info = create_view_type_2D_export_info();
    auto mr = create_view_type_2D_export_template();
    mr->name = L"MR";
    mr->source = 1;
    info->templates = {mr};
    // clone copies deeply. The copy's template is a distinct object with the same name, so
    // changing its source to 2 makes the records differ while `mr` keeps source 1.
    const auto copy = std::dynamic_pointer_cast<view_type_2D_export_info>(info->clone());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->templates.size(), 1u);
    EXPECT_NE(copy->templates.front(), mr);
    EXPECT_EQ(copy->templates.front()->name, L"MR");
    EXPECT_FALSE(copy->differs(*info));
    copy->templates.front()->source = 2;
    EXPECT_TRUE(copy->differs(*info));
    EXPECT_EQ(mr->source, 1);
    const auto single = std::dynamic_pointer_cast<view_type_2D_export_template>(mr->clone());
    // A template cloned on its own comes back without its name, yet still equals the original.
    EXPECT_EQ(single->name, L"");
    EXPECT_TRUE(single->equals(*mr)) << "names take no part in the comparison";
}

// Records compare their template lists position by position with names; a
// lone template stays name-blind.
TEST(view_type_2D_export_info, equality_compares_templates_in_order_with_their_names)
{
    struct template_row
    {
        const wchar_t* name;
        std::uint8_t source;
    };
    struct equality_case
    {
        const char* what;
        std::vector<template_row> left;
        std::vector<template_row> right;
        bool equal;
    };
    // same_as_default is fixed at 0, so only names and sources vary. Records match position by
    // position and names count case-sensitively. Reordering, repeats against distinct values, or
    // another length all differ. Both directions and differs are checked so the three stay
    // consistent.
    const std::vector<equality_case> cases = {
        {"same list", {{L"", 0}, {L"CT", 1}, {L"MR", 2}}, {{L"", 0}, {L"CT", 1}, {L"MR", 2}}, true},
        {"two modalities' settings swapped", {{L"CT", 1}, {L"MR", 2}}, {{L"CT", 2}, {L"MR", 1}}, false},
        {"\"ct\" against \"CT\"", {{L"CT", 1}}, {{L"ct", 1}}, false},
        {"same templates in another order", {{L"CT", 1}, {L"MR", 2}}, {{L"MR", 2}, {L"CT", 1}}, false},
        {"equal settings repeated against distinct ones", {{L"CT", 1}, {L"CT", 1}}, {{L"CT", 1}, {L"CT", 2}}, false},
        {"another length", {{L"CT", 1}}, {{L"CT", 1}, {L"MR", 1}}, false},
        {"both empty", {}, {}, true},
    };
    const auto make = [](const std::vector<template_row>& rows) {
        auto info = create_view_type_2D_export_info();
        for (const auto& row : rows) {
            auto t = create_view_type_2D_export_template();
            t->name = row.name;
            t->source = row.source;
            t->same_as_default = 0;
            info->templates.push_back(t);
        }
        return info;
    };
    for (const auto& c : cases) {
        const auto left = make(c.left), right = make(c.right);
        EXPECT_EQ(left->equals(*right), c.equal) << c.what;
        EXPECT_EQ(right->equals(*left), c.equal) << c.what;
        EXPECT_EQ(left->differs(*right), !c.equal) << c.what;
    }
    auto ct = create_view_type_2D_export_template(), mr = create_view_type_2D_export_template();
    ct->name = L"CT";
    mr->name = L"MR";
    EXPECT_TRUE(ct->equals(*mr)) << "a template alone compares without its name";
}

// A property set "PS_GENERAL" with, in group "VIEWTYPE_2D", the property
// `key` of type 16 or 17 (raw bytes), or none.
std::shared_ptr<view_type_2D::property_set> general_with(const std::wstring& key, std::optional<int> type,
                                                         const std::shared_ptr<view_type_2D_export_info>& value,
                                                         const std::vector<std::uint8_t>& raw = {})
{
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"");
    // Without a type the set has no "VIEWTYPE_2D" group at all.
    if (!type)
        return set;
    auto group = property_map_base<wchar_t>::create(L"VIEWTYPE_2D", true, -1, 0);
    if (*type == 16) {
        group->set_custom_value(key, value);
    } else {
        // Any type other than 16 takes this branch: a type-17 property whose unknown custom value
        // holds `raw` in a blob.
        auto property = property_base<wchar_t>::create(17);
        auto unknown = unknown_custom_property_value::create();
        auto content = core::blob::create(0);
        content->write_bytes(raw.data(), static_cast<std::uint32_t>(raw.size()));
        unknown->set_content(content);
        property->set_unknown_custom_value(unknown);
        group->put_property(key, property);
    }
    set->add_group(group);
    return set;
}

TEST(view_type_2D_export, stored_settings_by_property_type)
{
    view_world w;
    auto stored = create_view_type_2D_export_info();
    stored->format = 2;
    const auto raw = written(*stored);
    for (const bool custom : {true, false}) {
        const std::wstring key = custom ? L"EXPCUSTOM1" : L"EXPTEMP1";
        const std::wstring other = custom ? L"EXPTEMP1" : L"EXPCUSTOM1";
        SCOPED_TRACE(custom);
        // A null set, a missing group, the other key and unparseable bytes each give a fresh
        // default record with format 0. A type-16 value comes back as the very stored object. The
        // raw bytes of a record written with format 2 are parsed back to format 2.
        EXPECT_EQ(w.type->read_export_settings(nullptr, custom)->format, 0);
        EXPECT_EQ(w.type->read_export_settings(general_with(key, std::nullopt, nullptr), custom)->format, 0);
        EXPECT_EQ(w.type->read_export_settings(general_with(key, 16, stored), custom), stored);
        EXPECT_EQ(w.type->read_export_settings(general_with(other, 16, stored), custom)->format, 0);
        EXPECT_EQ(w.type->read_export_settings(general_with(key, 17, nullptr, raw), custom)->format, 2);
        EXPECT_EQ(w.type->read_export_settings(general_with(key, 17, nullptr, {1, 2, 3}), custom)->format, 0)
            << "bytes that do not parse give defaults";
    }

    // Storing: a new group, over type 17 as type 16, over type 16 in place.
    struct store_case
    {
        const char* what;
        std::optional<int> type;
    };
    // In every case the result is a type-16 property holding the stored object itself. The other
    // key, "EXPCUSTOM1", is never created.
    for (const store_case& c : {store_case{"absent", std::nullopt}, store_case{"raw", 17}, store_case{"value", 16}}) {
        SCOPED_TRACE(c.what);
        auto set = general_with(L"EXPTEMP1", c.type, create_view_type_2D_export_info(), raw);
        w.type->store_export_settings(set, stored, false);
        const auto property = set->get_property(L"VIEWTYPE_2D", L"EXPTEMP1");
        ASSERT_TRUE(property);
        EXPECT_EQ(property->type(), 16);
        int error = 0;
        EXPECT_EQ(property->get_custom_value(error), stored);
        EXPECT_FALSE(set->get_property(L"VIEWTYPE_2D", L"EXPCUSTOM1"));
    }
}

// Export windows that record what they were asked and answer as told.
class recording_windows final : public view_type_2D_export_windows
{
public:
    int run_custom_export_dialog(const std::shared_ptr<application>&, const std::shared_ptr<wnd>&,
                                 const std::shared_ptr<view_type_2D_export_info>& settings) override
    {
        // Applies `edit` to the settings object it is handed, standing in for the user's changes,
        // and returns `confirm` as the dialog's answer.
        ++custom_dialogs;
        if (edit)
            edit(*settings);
        return confirm;
    }
    int run_template_export_dialog(const std::shared_ptr<application>&, const std::shared_ptr<wnd>&,
                                   const std::shared_ptr<view_type_2D_export_info>& settings,
                                   std::wstring& folder) override
    {
        ++template_dialogs;
        if (edit)
            edit(*settings);
        // The folder is overwritten only when `chosen_folder` is set; otherwise the caller's
        // folder is left as passed.
        if (!chosen_folder.empty())
            folder = chosen_folder;
        return confirm;
    }
    void run_export(const std::shared_ptr<application>&, const std::shared_ptr<wnd>&, int w, int h,
                    const std::wstring& folder, const std::shared_ptr<view_type_2D_export_info>&,
                    const renderer_list& images, int flag) override
    {
        // Keeps the arguments of the last export. `exported_flag` starts at -1, so a value of 0
        // shows a call really passed 0.
        ++exports;
        width = w;
        height = h;
        exported_folder = folder;
        exported = images;
        exported_flag = flag;
    }
    int confirm = 1;
    std::function<void(view_type_2D_export_info&)> edit;
    std::wstring chosen_folder;
    int custom_dialogs = 0;
    int template_dialogs = 0;
    int exports = 0;
    int width = 0, height = 0, exported_flag = -1;
    std::wstring exported_folder;
    renderer_list exported;
};

// The folder chooser answers as told and counts its calls.
class scripted_chooser final : public folder_chooser
{
public:
    std::wstring choose_folder(const std::wstring& title, const std::wstring& initial,
                               const std::shared_ptr<wnd>&) override
    {
        // An empty `answer` is what the exports below treat as a cancelled chooser. The title and
        // starting folder are kept for checks.
        ++calls;
        last_title = title;
        last_initial = initial;
        return answer;
    }
    std::wstring answer;
    std::wstring last_title, last_initial;
    int calls = 0;
};

TEST(view_type_2D_export, the_settings_dialogs_store_only_confirmed_changes)
{
    view_world w;
    auto windows = std::make_shared<recording_windows>();
    w.type->set_export_windows(windows);
    // Cancelled: nothing stored.
    auto set = general_with(L"", std::nullopt, nullptr);
    windows->confirm = 0;
    windows->edit = [](view_type_2D_export_info& s) { s.format = 3; };
    // Cancelled with an edit: 0 is returned and no group is created.
    EXPECT_EQ(w.type->edit_custom_export_settings(nullptr, set), 0);
    EXPECT_FALSE(set->find_group(L"VIEWTYPE_2D"));
    // Confirmed without a change: still nothing stored.
    windows->confirm = 1;
    windows->edit = nullptr;
    // Confirmed with no change: 1 is returned, yet nothing is stored. Settings are stored only
    // when the edited copy differs.
    EXPECT_EQ(w.type->edit_custom_export_settings(nullptr, set), 1);
    EXPECT_FALSE(set->find_group(L"VIEWTYPE_2D"));
    // Confirmed with a change: stored.
    windows->edit = [](view_type_2D_export_info& s) { s.format = 3; };
    EXPECT_EQ(w.type->edit_custom_export_settings(nullptr, set), 1);
    EXPECT_EQ(w.type->read_export_settings(set, true)->format, 3);
    EXPECT_EQ(w.type->read_export_settings(set, false)->format, 0);
    // A null set returns 0 without opening a dialog, so four calls count only three dialogs.
    EXPECT_EQ(w.type->edit_custom_export_settings(nullptr, nullptr), 0);
    EXPECT_EQ(windows->custom_dialogs, 3);

    // The templated dialog also keeps the templated export folder.
    w.app->settings = xml::create_pdoc(nullptr);
    ASSERT_TRUE(w.app->settings->create_default());
    auto system = w.app->settings->new_dictionary();
    system->set_dictionary(L"Folders", w.app->settings->new_dictionary());
    w.app->settings->set_dictionary(L"System", system);
    windows->chosen_folder = L"/data/exports";
    // The edit hook from before still sets format 3, so the templated settings also get format 3.
    // The chosen folder becomes the templated export folder only; the custom folder stays empty.
    EXPECT_EQ(w.type->edit_template_export_settings(nullptr, set), 1);
    EXPECT_EQ(w.type->get_templated_export_folder(), L"/data/exports");
    EXPECT_EQ(w.type->get_custom_export_folder(), L"");
    EXPECT_EQ(w.type->read_export_settings(set, false)->format, 3);

    // Two modalities' settings swapped is an edit that is kept.
    const auto set_modalities = [](int ct_source, int mr_source) {
        // Finds or adds the "CT" and "MR" templates and sets their sources. same_as_default 0
        // makes their own source count.
        return [ct_source, mr_source](view_type_2D_export_info& s) {
            for (const auto& [name, source] : {std::pair{L"CT", ct_source}, std::pair{L"MR", mr_source}}) {
                auto t = find_export_template(s, name);
                if (!t) {
                    t = create_view_type_2D_export_template();
                    t->name = name;
                    s.templates.push_back(t);
                }
                t->same_as_default = 0;
                t->source = static_cast<std::uint8_t>(source);
            }
        };
    };
    windows->edit = set_modalities(1, 2);
    EXPECT_EQ(w.type->edit_template_export_settings(nullptr, set), 1);
    windows->edit = set_modalities(2, 1);
    // The swapped edit has the same names and the same set of sources, but differs position by
    // position, so it is stored. Reading back gives CT 2 and MR 1.
    EXPECT_EQ(w.type->edit_template_export_settings(nullptr, set), 1);
    const auto stored = w.type->read_export_settings(set, false);
    ASSERT_TRUE(find_export_template(*stored, L"CT"));
    EXPECT_EQ(find_export_template(*stored, L"CT")->source, 2);
    EXPECT_EQ(find_export_template(*stored, L"MR")->source, 1);
}

struct export_world
{
    // Builds view "L1" with recording export windows and the scripted chooser installed. It also
    // builds a settings tree with "System" and "Folders", so folders can be stored, and an empty
    // "PS_GENERAL" set.
    export_world()
    {
        view = w.make_view(L"L1");
        windows = std::make_shared<recording_windows>();
        w.type->set_export_windows(windows);
        chooser = std::make_shared<scripted_chooser>();
        set_folder_chooser(chooser);
        w.app->settings = xml::create_pdoc(nullptr);
        w.app->settings->create_default();
        auto system = w.app->settings->new_dictionary();
        system->set_dictionary(L"Folders", w.app->settings->new_dictionary());
        w.app->settings->set_dictionary(L"System", system);
        set = general_with(L"", std::nullopt, nullptr);
    }
    // Unsets the chooser the constructor installed, before the members it points to are destroyed.
    ~export_world() { set_folder_chooser(nullptr); }
    // Stores settings whose default template takes `source` and whose
    // templates by modality are given.
    void settings(bool custom, int source, std::vector<std::pair<std::wstring, std::pair<int, int>>> modalities = {})
    {
        // The unnamed default template comes first with `source`. For each modality, `first` is
        // its own source and `second` its same_as_default.
        auto info = create_view_type_2D_export_info();
        auto fallback = create_view_type_2D_export_template();
        fallback->source = static_cast<std::uint8_t>(source);
        info->templates.push_back(fallback);
        for (const auto& [name, value] : modalities) {
            auto t = create_view_type_2D_export_template();
            t->name = name;
            t->source = static_cast<std::uint8_t>(value.first);
            t->same_as_default = value.second;
            info->templates.push_back(t);
        }
        w.type->store_export_settings(set, info, custom);
    }
    std::vector<std::shared_ptr<graphics::renderer>> renderers()
    {
        // The controller's renderers in their order. Tests index them like the series files, so
        // r[i] is the i-th file's image.
        const auto c = w.controller_of(view);
        return {c->renderers.begin(), c->renderers.end()};
    }

    test::temp_folder folder;
    view_world w;
    std::shared_ptr<view_type_2D_wnd> view;
    std::shared_ptr<recording_windows> windows;
    std::shared_ptr<scripted_chooser> chooser;
    std::shared_ptr<view_type_2D::property_set> set;
};

TEST(view_type_2D_export, custom_export_refusals_and_image_sources)
{
    export_world e;
    const auto series = make_file_series(e.w, e.folder.path(), {"CT", "CT", "MR"});
    ASSERT_TRUE(series);
    e.view->show_series({series});
    auto r = e.renderers();
    ASSERT_EQ(r.size(), 3u);
    // Selected as the user selects: through the view's container.
    const auto box = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(e.view->get_active_container());
    ASSERT_TRUE(box);
    // r[1] is selected and r[2] is a key image. So source 1 should take r[1], source 2 r[2], and
    // source 0 all three.
    box->select_renderer(r[1], 1, 1, 0, 0, nullptr);
    r[2]->set_key_mark(1);       // key image
    auto c = e.w.controller_of(e.view);

    // A series still loading: the message, no dialog.
    c->loading = 1;
    // A loading series is refused with a message before any dialog opens.
    e.w.type->export_custom(e.view, e.set, e.view);
    c->loading = 0;
    ASSERT_EQ(e.w.app->messages.size(), 1u);
    EXPECT_EQ(e.w.app->messages[0], L"Please wait until the download is completed.|OK");
    // Playing: the other message.
    e.view->get_active_container()->set_play_state(1, 0, 0);
    // The play refusal is checked only if playing really started.
    if (e.view->get_active_container()->get_play_state() != 0) {
        e.w.type->export_custom(e.view, e.set, e.view);
        ASSERT_EQ(e.w.app->messages.size(), 2u);
        EXPECT_EQ(e.w.app->messages[1], L"Please stop playing first.|OK");
        e.view->get_active_container()->set_play_state(0, 0, 0);
        e.w.app->messages.pop_back();
    }
    EXPECT_EQ(e.windows->custom_dialogs, 0);

    struct source_case
    {
        int source;
        std::vector<int> exported;
    };
    e.chooser->answer = L"/data/out";
    for (const source_case& sc : {source_case{0, {0, 1, 2}}, source_case{1, {1}}, source_case{2, {2}}}) {
        SCOPED_TRACE(sc.source);
        e.settings(true, sc.source);
        const int before = e.windows->exports;
        e.w.type->export_custom(e.view, e.set, e.view);
        ASSERT_EQ(e.windows->exports, before + 1);
        std::vector<int> got;
        for (const auto& x : e.windows->exported)
            got.push_back(int(std::find(r.begin(), r.end(), x) - r.begin()));
        EXPECT_EQ(got, sc.exported);
        EXPECT_EQ(e.windows->exported_folder, L"/data/out");
        EXPECT_EQ(e.chooser->last_title, L"Select a directory:");
    }
    // The chosen folder is kept as the custom export folder, and the next chooser starts there.
    EXPECT_EQ(e.w.type->get_custom_export_folder(), L"/data/out");
    EXPECT_EQ(e.chooser->last_initial, L"/data/out") << "the chooser starts in the last folder";
    EXPECT_GT(e.windows->width, 0);
    EXPECT_GT(e.windows->height, 0);

    // No image to export: the message, no chooser.
    e.settings(true, 3);
    const int calls = e.chooser->calls;
    e.w.type->export_custom(e.view, e.set, e.view);
    EXPECT_EQ(e.w.app->messages.back(), L"No image to export.|OK");
    EXPECT_EQ(e.chooser->calls, calls);

    // A cancelled chooser exports nothing and keeps the folder.
    e.settings(true, 0);
    e.chooser->answer.clear();
    const int exports = e.windows->exports;
    e.w.type->export_custom(e.view, e.set, e.view);
    // An empty answer exports nothing and leaves the kept folder.
    EXPECT_EQ(e.windows->exports, exports);
    EXPECT_EQ(e.w.type->get_custom_export_folder(), L"/data/out");
    // A cancelled settings dialog stops before the chooser.
    e.windows->confirm = 0;
    e.w.type->export_custom(e.view, e.set, e.view);
    // With confirm 0 the export stops at the settings dialog. The only chooser call since `calls`
    // is the earlier cancelled one.
    EXPECT_EQ(e.chooser->calls, calls + 1);
}

TEST(view_type_2D_export, templated_export_by_modality_into_the_templated_folder)
{
    export_world e;
    const auto series = make_file_series(e.w, e.folder.path(), {"CT", "MR", "US"});
    ASSERT_TRUE(series);
    e.view->show_series({series});
    auto r = e.renderers();
    ASSERT_EQ(r.size(), 3u);
    r[0]->set_key_mark(1);

    // Without any template nothing is exported and nothing is said.
    e.w.type->store_export_settings(e.set, create_view_type_2D_export_info(), false);
    e.chooser->answer = L"/data/chosen";
    EXPECT_EQ(e.w.type->export_with_templates(e.view, e.set, e.view, 0), 1);
    EXPECT_EQ(e.windows->exports, 0);
    EXPECT_TRUE(e.w.app->messages.empty());
    EXPECT_EQ(e.chooser->calls, 0);

    // Default: key images only; CT its own (all), MR "same as default",
    // US none of its own.
    e.settings(false, 2, {{L"CT", {0, 0}}, {L"MR", {0, 1}}});
    // The templated folder empty and the chooser cancelled: nothing.
    e.chooser->answer.clear();
    // Flag 7 is passed through to the export. With no templated folder and a cancelled chooser, 1
    // is still returned, nothing is exported and neither folder is set.
    EXPECT_EQ(e.w.type->export_with_templates(e.view, e.set, e.view, 7), 1);
    EXPECT_EQ(e.windows->exports, 0);
    EXPECT_EQ(e.w.type->get_templated_export_folder(), L"");
    EXPECT_EQ(e.w.type->get_custom_export_folder(), L"");
    // Chosen: the export runs and the folder is kept as the templated one.
    e.chooser->answer = L"/data/chosen";
    EXPECT_EQ(e.w.type->export_with_templates(e.view, e.set, e.view, 7), 1);
    ASSERT_EQ(e.windows->exports, 1);
    EXPECT_EQ(e.windows->exported, (view_type_2D_export_windows::renderer_list{r[0]}));
    EXPECT_EQ(e.windows->exported_flag, 7);
    // The templated export passes width -1, unlike the custom one.
    EXPECT_EQ(e.windows->width, -1);
    EXPECT_EQ(e.w.type->get_templated_export_folder(), L"/data/chosen");
    EXPECT_EQ(e.w.type->get_custom_export_folder(), L"") << "the custom export's folder stays";

    // With a templated folder there is no chooser; MR key images now.
    r[1]->set_key_mark(1);
    const int calls = e.chooser->calls;
    EXPECT_EQ(e.w.type->export_with_templates(e.view, e.set, e.view, 0), 1);
    EXPECT_EQ(e.chooser->calls, calls);
    EXPECT_EQ(e.windows->exported, (view_type_2D_export_windows::renderer_list{r[0], r[1]}));
    EXPECT_EQ(e.windows->exported_folder, L"/data/chosen");

    // A loading series refuses with 0.
    e.w.controller_of(e.view)->loading = 1;
    // While loading, the templated export returns 0 and shows the message.
    EXPECT_EQ(e.w.type->export_with_templates(e.view, e.set, e.view, 0), 0);
    EXPECT_EQ(e.w.app->messages.back(), L"Please wait until the download is completed.|OK");
}

// The container's export commands, as the menu and the export button run
// them, reach the exports of the view's type: the custom one through its
// settings dialog, the templated one straight to the export of the images
// its templates take, each over the view.
TEST(view_type_2D_export, the_container_commands_reach_the_exports_of_the_view_type)
{
    export_world e;
    const auto series = make_file_series(e.w, e.folder.path(), {"CT", "CT"});
    ASSERT_TRUE(series);
    e.view->show_series({series});
    const auto r = e.renderers();
    ASSERT_EQ(r.size(), 2u);
    // The user's own "PS_GENERAL", with the templated export switched on.
    auto viewer = property_map_base<wchar_t>::create(L"VIEWER", true, -1, 0);
    // The user's "PS_GENERAL" gets "EXPTEMP" 1, the templated switch that the export-switches test
    // shows turning on.
    viewer->set_uchar(L"EXPTEMP", 1);
    e.set->add_group(viewer);
    e.w.app->user_set = db::preference_set_base<wchar_t>::create();
    e.w.app->user_set->groups[L"PS"].push_back(e.set);
    // Default source 0 takes every image. With the templated folder preset, no chooser is needed.
    e.settings(false, 0);
    e.w.type->set_templated_export_folder(L"/data/templated");
    const auto container = e.view->get_active_container();
    const auto custom = viewer::create_container_action_custom_export(e.w.app, L"CUSTOM_EXPORT", L"Custom");
    const auto templated = viewer::create_container_action_template_export(e.w.app, L"TEMPLATE_EXPORT", L"Template");
    ASSERT_EQ(custom->is_enabled(container), 1);
    ASSERT_EQ(templated->is_enabled(container), 1);

    e.windows->confirm = 0; // the settings dialog cancelled: nothing more
    // The custom command opens its settings dialog once and, cancelled, exports nothing.
    custom->execute(container, 0);
    EXPECT_EQ(e.windows->custom_dialogs, 1);
    EXPECT_EQ(e.windows->exports, 0);

    // The templated command returns 1 and opens no dialog. It exports both renderers to the preset
    // folder with flag 0.
    EXPECT_EQ(templated->execute(container, 0), 1);
    EXPECT_EQ(e.windows->template_dialogs, 0) << "the templated export asks nothing";
    ASSERT_EQ(e.windows->exports, 1);
    EXPECT_EQ(e.windows->exported, (view_type_2D_export_windows::renderer_list{r[0], r[1]}));
    EXPECT_EQ(e.windows->exported_folder, L"/data/templated");
    EXPECT_EQ(e.windows->exported_flag, 0);
}

} // namespace
