// The Hanging Protocols sub-menu of the viewer page's VIEW menu: the
// protocols that fit the patient of the active container's current image,
// the Layouts part of the current protocol, and opening a study with them.

#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_layout_base.h"
#include "entities/opened_image.h"
#include "entities/opened_study.h"
#include "viewer/page/viewer_page_menu_handlers.h"
#include "viewer_page_menu_fakes.h"

namespace {

using namespace vemi;
using namespace vemi::page_menu_testing;

// A new patient with one study of one series and its image, shown.
struct patient_image
{
    std::shared_ptr<opened_patient> patient;
    std::shared_ptr<opened_study> study;
    std::shared_ptr<graphics::image> shown;
};

patient_image image_of_a_patient()
{
    patient_image out;
    out.patient = opened_patient::create();
    out.study = opened_study::create();
    out.patient->add_study(out.study);
    auto series = opened_series::create();
    out.study->add_series(series);
    auto image = opened_image::create();
    series->set_image(image, 0, 1);
    out.shown = graphics::image::create(L"image");
    out.shown->set_opened_image(image);
    return out;
}

TEST(viewer_page_view_menu, hanging_protocols_and_their_layouts)
{
    using hp_t = db::ohanging_protocol_base_1_0_0_0<wchar_t>;
    auto app = make_app();
    app->user_set = db::preference_set_base<wchar_t>::create();
    app->default_set = app->user_set; // no personal set: headers only with a site set
    auto chest = hp_t::create(L"HP", L"1.0.0.0", L"H1", L"Chest");
    chest->add_layout(chest->create_layout(L"Two"));
    chest->add_layout(chest->create_layout(L"Four"));
    auto off = hp_t::create(L"HP", L"1.0.0.0", L"H2", L"Off");
    off->active = 0;
    app->user_set->groups[L"HP"] = {chest, off};
    const auto root = built_root(app);
    auto container = std::make_shared<fake_container>(app);
    auto type = std::make_shared<fake_page_type>(app);
    struct
    {
        std::shared_ptr<fake_container> container;
        std::shared_ptr<fake_page_type> type;
        viewer_menu_context record() const
        {
            viewer_menu_context c;
            c.page_type = type;
            c.container = container;
            return c;
        }
    } s{container, type};
    app->page_types->set(s.type, 1);
    // The container's current image leads to its study and patient.
    const patient_image opened = image_of_a_patient();
    const auto& shown = opened.shown;
    const auto& study = opened.study;
    const auto item = root->find_item(L"VIEW|HANGING_PROTOCOL");

    // Without a current image the sub-menu stays empty.
    update_viewer_view_menu_entry(*app, item, s.record());
    EXPECT_EQ(sub_menu_of(root, L"VIEW|HANGING_PROTOCOL")->get_item_count(), 0);
    EXPECT_EQ(item->get_enabled(), 1);

    s.container->current_image = shown;
    update_viewer_view_menu_entry(*app, item, s.record());
    EXPECT_EQ(dump(sub_menu_of(root, L"VIEW|HANGING_PROTOCOL")), L"VIEW|HANGING_PROTOCOL|USER|H1 'Chest' 10\n");

    // The current protocol is listed: its layouts follow, numbered from 0.
    s.type->protocol = chest;
    s.type->layout = chest->get_layouts()[1];
    update_viewer_view_menu_entry(*app, item, s.record());
    EXPECT_EQ(dump(sub_menu_of(root, L"VIEW|HANGING_PROTOCOL")),
              L"VIEW|HANGING_PROTOCOL|USER|H1 'Chest' 11\n"
              L"VIEW|HANGING_PROTOCOL|LAYOUTS 'Layouts' 00\n"
              L"VIEW|HANGING_PROTOCOL|LAYOUTS|0 '    Two' 10\n"
              L"VIEW|HANGING_PROTOCOL|LAYOUTS|1 '    Four' 11\n");

    const auto run = [&](const wchar_t* id) {
        execute_viewer_view_menu_entry(*app, root->find_item(id), s.record());
    };
    run(L"VIEW|HANGING_PROTOCOL|LAYOUTS|0");
    run(L"VIEW|HANGING_PROTOCOL|USER|H1");
    ASSERT_EQ(s.type->opened.size(), 2u);
    EXPECT_EQ(s.type->opened[0].protocol, chest);
    EXPECT_EQ(s.type->opened[0].layout, chest->get_layouts()[0]);
    EXPECT_EQ(s.type->opened[0].study, study);
    EXPECT_EQ(s.type->opened[0].apply, 1);
    EXPECT_EQ(s.type->opened[1].protocol, chest);
    EXPECT_EQ(s.type->opened[1].layout, nullptr);
    // An index outside the layouts gives none; an unlisted protocol opens nothing.
    auto far = add_viewer_menu_item(*app, sub_menu_of(root, L"VIEW|HANGING_PROTOCOL"),
                                    L"VIEW|HANGING_PROTOCOL|LAYOUTS|7", L"", 0);
    execute_viewer_view_menu_entry(*app, far, s.record());
    ASSERT_EQ(s.type->opened.size(), 3u);
    EXPECT_EQ(s.type->opened[2].layout, nullptr);
    auto gone = add_viewer_menu_item(*app, sub_menu_of(root, L"VIEW|HANGING_PROTOCOL"),
                                     L"VIEW|HANGING_PROTOCOL|USER|H2", L"", 0);
    execute_viewer_view_menu_entry(*app, gone, s.record());
    EXPECT_EQ(s.type->opened.size(), 3u);

    // A current protocol that is not listed gives no Layouts part.
    s.type->protocol = off;
    update_viewer_view_menu_entry(*app, item, s.record());
    EXPECT_EQ(dump(sub_menu_of(root, L"VIEW|HANGING_PROTOCOL")), L"VIEW|HANGING_PROTOCOL|USER|H1 'Chest' 10\n");
}

// The two groups' headers: each names its own group from the first run on
// (the user set being the default set), not "Local" twice.
TEST(viewer_page_view_menu, hanging_protocol_headers_name_their_groups)
{
    using hp_t = db::ohanging_protocol_base_1_0_0_0<wchar_t>;
    struct header_case
    {
        const char* what;
        bool personal; // else the user set is the default set (a first run)
        bool site;
        const wchar_t* expected;
    };
    const header_case cases[] = {
        {"first run, no site protocol: no header, no indent", false, false,
         L"VIEW|HANGING_PROTOCOL|USER|H1 'Chest' 10\n"},
        {"first run with a site protocol", false, true,
         L"VIEW|HANGING_PROTOCOL|USER 'Protocols - Personal' 00\n"
         L"VIEW|HANGING_PROTOCOL|USER|H1 '    Chest' 10\n"
         L"VIEW|HANGING_PROTOCOL|SITE 'Protocols - Local' 00\n"
         L"VIEW|HANGING_PROTOCOL|SITE|S1 '    Site && room' 10\n"},
        {"a personal set, no session", true, true,
         L"VIEW|HANGING_PROTOCOL|USER 'Protocols - Personal' 00\n"
         L"VIEW|HANGING_PROTOCOL|USER|H1 '    Chest' 10\n"
         L"VIEW|HANGING_PROTOCOL|SITE 'Protocols - Local' 00\n"
         L"VIEW|HANGING_PROTOCOL|SITE|S1 '    Site && room' 10\n"},
    };
    for (const auto& hc : cases) {
        SCOPED_TRACE(hc.what);
        auto app = make_app();
        app->user_set = db::preference_set_base<wchar_t>::create();
        app->user_set->groups[L"HP"] = {hp_t::create(L"HP", L"1.0.0.0", L"H1", L"Chest")};
        if (!hc.personal)
            app->default_set = app->user_set;
        if (hc.site) {
            app->site_set = db::preference_set_base<wchar_t>::create();
            app->site_set->groups[L"HP"] = {hp_t::create(L"HP", L"1.0.0.0", L"S1", L"Site & room")};
        }
        const auto root = built_root(app);
        auto container = std::make_shared<fake_container>(app);
        auto type = std::make_shared<fake_page_type>(app);
        app->page_types->set(type, 1);
        const patient_image opened = image_of_a_patient();
        container->current_image = opened.shown;
        viewer_menu_context c;
        c.page_type = type;
        c.container = container;
        update_viewer_view_menu_entry(*app, root->find_item(L"VIEW|HANGING_PROTOCOL"), c);
        EXPECT_EQ(dump(sub_menu_of(root, L"VIEW|HANGING_PROTOCOL")), hc.expected);
    }
}

} // namespace
