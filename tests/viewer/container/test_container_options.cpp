/*
 * Checks how the container reads, stores and announces its display options. It covers the filter
 * flag read from the user's preference set, filter and tool changes broadcast through the
 * application, and an annotation set looked up in the user set and then the site set. It also
 * covers display flags and fonts handed to a renderer when a page is prepared, colours by index,
 * and which box hooks are kept. A stub application serves the preference sets and records every
 * broadcast id, so tests count announcements instead of watching a UI. make_container builds each
 * container over a fake controller and hands it its own shared pointer.
 */
#include "paint_fixture.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/container_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace vemi::viewer::testing {
namespace {

using annotation_set = db::annotation_set_base<wchar_t>;

// An application with a user and a site preference set and a broadcast log.
class preference_application final : public application
{
public:
    // Backed by an empty map, so every lookup in it finds nothing.
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    // Writes the site set through `site` only when a pointer is given. Either set may be null,
    // since tests leave site_set unset unless they need it.
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        if (site)
            *site = site_set;
        return user_set;
    }
    // Records each broadcast id in arrival order and answers 0, so a test asserts how often an id
    // was sent with count.
    int broadcast(int id, std::intptr_t, std::intptr_t) override
    {
        broadcasts.push_back(id);
        return 0;
    }
    // Counts one id over all broadcasts so far; ids {2768, 2822, 2768} give count(2768) == 2.
    int count(int id) const { return int(std::count(broadcasts.begin(), broadcasts.end(), id)); }

    // A user set whose "FILTER" is `filter` (none: no such property).
    void set_filter(std::optional<int> filter)
    {
        // Each call replaces the whole user set with a new one holding one PS set with one VIEWER
        // group, so groups added to an earlier user set are lost.
        user_set = db::preference_set_base<wchar_t>::create();
        auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"");
        auto group = vemi::property_map_base<wchar_t>::create(L"VIEWER", true, -1, 0);
        if (filter)
            group->set_uchar(L"FILTER", std::uint8_t(*filter));
        set->add_group(group);
        user_set->groups[L"PS"].push_back(set);
    }
    // Uses `id` as both id and name, so tests tell sets apart by pointer identity.
    static std::shared_ptr<annotation_set> make_set(const wchar_t* id)
    {
        return db::oannotation_set_base_1_0_0_0<wchar_t>::create(L"AS", L"1.0.0.0", id, id);
    }

    // Null until set_filter is called; tests that never call it give the container no user set to
    // look in.
    std::shared_ptr<preference_set> user_set;
    std::shared_ptr<preference_set> site_set;
    std::vector<int> broadcasts;

private:
    localisation_table m_table{localisation_table::map_type{}};
};

// Every container here has a fake controller and an empty weak parent.
std::shared_ptr<test_container> make_container(const std::shared_ptr<application>& app)
{
    auto c = std::make_shared<test_container>(app, std::make_shared<fake_controller>(), std::weak_ptr<object>());
    // Gives the container its own shared pointer right after construction, before any test call.
    c->set_self(c);
    return c;
}

TEST(ContainerOptions, FilterFollowsTheUsersSetting)
{
    struct filter_case
    {
        std::optional<int> stored;
        int enabled;
    };
    // Each case is {stored FILTER, expected flag}: 1 gives 1; 0, 2 and a missing property give 0.
    const filter_case cases[] = {{1, 1}, {0, 0}, {2, 0}, {std::nullopt, 0}};
    for (const auto& c : cases) {
        auto app = std::make_shared<preference_application>();
        app->set_filter(c.stored);
        // Streams -1 for the missing case, so a failure names which stored value broke.
        EXPECT_EQ(make_container(app)->is_filter_enabled(), c.enabled) << c.stored.value_or(-1);
    }
    // With no application at all the flag reads 0.
    EXPECT_EQ(make_container(nullptr)->is_filter_enabled(), 0);
}

TEST(ContainerOptions, AFilterChangeIsAnnouncedOnce)
{
    auto app = std::make_shared<preference_application>();
    auto c = make_container(app);
    // The first call changes the flag and is announced with 2768; the repeat on the next line is
    // not.
    c->set_filter_enabled(1, 0, 0);
    c->set_filter_enabled(1, 0, 0); // no change: no 2768
    EXPECT_EQ(app->count(2768), 1);
    EXPECT_EQ(app->count(2822), 0);
    // A real change with the last argument 1 sends both 2768 and 2822; with 0, as above, 2822 is
    // not sent.
    c->set_filter_enabled(0, 0, 1);
    EXPECT_EQ(app->count(2768), 2);
    EXPECT_EQ(app->count(2822), 1);
    EXPECT_EQ(c->is_filter_enabled(), 0);
}

class plain_tool final : public graphics::container_tool
{
public:
    std::wstring get_id() const override { return L"IMGTOOL_PLAIN"; }
    std::wstring get_title() const override { return L"Plain"; }
    std::uint8_t get_default_modifiers() const override { return 0; }
    int get_default_key() const override { return -1; }
    std::uint8_t get_default_mouse_buttons() const override { return 1; }
};

TEST(ContainerOptions, ToolChangesAreAnnouncedOnlyWhenTheToolChanges)
{
    auto app = std::make_shared<preference_application>();
    auto c = make_container(app);
    auto tool = std::make_shared<plain_tool>();
    // A new tool is announced once with 2763.
    c->set_current_tool(tool, 0);
    EXPECT_EQ(app->count(2763), 1);
    // Setting the same tool again sends no second 2763; the last argument 1 sends 2822 alone.
    c->set_current_tool(tool, 1); // the same tool: only 2822
    EXPECT_EQ(app->count(2763), 1);
    EXPECT_EQ(app->count(2822), 1);
    // After the test drops its only pointer, the container answers an empty tool, so it does not
    // keep the tool alive.
    tool.reset();
    std::shared_ptr<graphics::container_tool> current;
    c->get_current_tool(current);
    EXPECT_FALSE(current);
}

TEST(ContainerOptions, TheAnnotationSetComesFromTheUserThenTheSite)
{
    auto app = std::make_shared<preference_application>();
    app->set_filter(std::nullopt);
    // set_filter(nullopt) gave the user set no AS group, so the lookup falls through to the site
    // set and takes its first entry.
    app->site_set = db::preference_set_base<wchar_t>::create();
    const auto site_first = preference_application::make_set(L"SITE1");
    app->site_set->groups[L"AS"] = {site_first, preference_application::make_set(L"SITE2")};
    auto c = make_container(app);

    std::shared_ptr<annotation_set> out;
    // Answers 1 and writes the found set when `out` is given.
    EXPECT_EQ(c->get_annotation_set(&out), 1);
    EXPECT_EQ(out, site_first);

    // Once cached it stays while alive, even when the user gets a set.
    const auto user_first = preference_application::make_set(L"USER1");
    app->user_set->groups[L"AS"] = {user_first};
    c->get_annotation_set(&out);
    EXPECT_EQ(out, site_first);

    // A gone set is looked up again: the user's comes first.
    app->site_set->groups[L"AS"].clear();
    auto kept = site_first;
    (void)kept;
    // A new container has no cached set, so it looks again and finds the user's AS group first.
    auto fresh = make_container(app);
    fresh->get_annotation_set(&out);
    EXPECT_EQ(out, user_first);
    // Without an output it only answers the flag.
    fresh->set_show_image_info(0, nullptr, 0, 0);
    EXPECT_EQ(fresh->get_annotation_set(nullptr), 0);
}

TEST(ContainerOptions, ShowImageInfoStoresTheSetAndAnnounces)
{
    auto app = std::make_shared<preference_application>();
    auto c = make_container(app);
    const auto set = preference_application::make_set(L"A");
    // The last argument 1 makes this the single 2822 announcement.
    c->set_show_image_info(1, set, 0, 1);
    EXPECT_EQ(app->count(2822), 1);
    std::shared_ptr<annotation_set> out;
    c->get_annotation_set(&out);
    EXPECT_EQ(out, set);
    // A null set drops the stored one; this application was never given a user set, so the
    // fallback lookup also finds nothing.
    c->set_show_image_info(1, nullptr, 0, 0); // clears the stored set
    out.reset();
    c->get_annotation_set(&out);
    EXPECT_FALSE(out); // no preference set to look in
    // Worked count: 1 so far, plus rulers and annotations (last argument 1), while overlays (0)
    // and the earlier null set (0) add none, giving 3.
    c->set_show_rulers(0, 0, 1);
    c->set_show_overlays(0, 0, 0);
    c->set_show_annotations(0, 0, 1);
    EXPECT_EQ(c->get_show_rulers(), 0);
    EXPECT_EQ(c->get_show_overlays(), 0);
    EXPECT_EQ(c->get_show_annotations(), 0);
    EXPECT_EQ(app->count(2822), 3);
}

TEST(ContainerOptions, RenderersReceiveTheDisplayOptionsWhenPrepared)
{
    // The renderer records what the container hands it.
    class options_renderer final : public graphics::renderer
    {
    public:
        // The base renderer is built with a null argument; this renderer only records what it
        // receives.
        options_renderer() : graphics::renderer(nullptr) {}
        void set_auto_hide(int v) override { auto_hide = v; }
        void set_show_dicom_info(int v, const annotation_set_ptr& s) override
        {
            info = v;
            set = s;
        }
        void set_show_rulers(int v) override { rulers = v; }
        void set_show_overlays(int v) override { overlays = v; }
        void set_show_annotations(int v) override { annotations = v; }
        void set_font(int index, const std::wstring& name, int size, const int*) override
        {
            fonts[index] = {name, size};
        }
        int is_first_frame_ready() override { return ready; }
        // Marks the first frame ready, which the container reports to the controller as one loaded
        // image.
        void prepare(graphics::render_request& r) override
        {
            ++prepares;
            ready = 1;
            cursor_x = r.cursor_x;
        }
        // The -1 values mean "never set", so a setter the container does not call stays visible.
        int auto_hide = -1, info = -1, rulers = -1, overlays = -1, annotations = -1, ready = 0, prepares = 0;
        double cursor_x = 0;
        annotation_set_ptr set;
        // Only indices 0 and 1 fit; the container drops index 2 itself, as the get_font check
        // below shows.
        std::pair<std::wstring, int> fonts[2];
    };
    painted p(100, 100);
    auto r = std::make_shared<options_renderer>();
    p.setup.controller->renderers.push_back(r);
    auto c = p.setup.container;
    c->set_auto_hide(1);
    c->set_show_rulers(0, 0, 0);
    c->set_show_overlays(0, 0, 0);
    c->set_font(0, L"Mono", 11);
    // Index 2 is outside the font slots and is not stored.
    c->set_font(2, L"Ignored", 99);
    int size = 0;
    EXPECT_EQ(c->get_font(0, &size), L"Mono");
    EXPECT_EQ(size, 11);
    EXPECT_EQ(c->get_font(2, &size), L"");
    // info and annotations were never changed, so the renderer receives their default 1.
    c->show_page(0, 1);
    EXPECT_EQ(r->prepares, 1);
    EXPECT_EQ(r->auto_hide, 1);
    EXPECT_EQ(r->info, 1);
    EXPECT_EQ(r->rulers, 0);
    EXPECT_EQ(r->overlays, 0);
    EXPECT_EQ(r->annotations, 1);
    EXPECT_EQ(r->fonts[0].first, L"Mono");
    EXPECT_EQ(r->fonts[0].second, 11);
    EXPECT_EQ(r->cursor_x, std::numeric_limits<double>::max()); // no pointer over the window
    // It became ready: one received image for the controller.
    EXPECT_EQ(p.setup.controller->loaded, 1);
    // The renderer is already ready, so a second preparation adds no second loaded image.
    c->show_page(0, 1);
    EXPECT_EQ(p.setup.controller->loaded, 1);
}

TEST(ContainerOptions, AnotherControllerReleasesTheOldOnesSeries)
{
    container_setup s(100, 100, 2);
    auto other = std::make_shared<fake_controller>();
    // Passing the current controller again clears nothing.
    s.container->set_controller(s.controller); // the same: nothing
    EXPECT_EQ(s.controller->clears, 0);
    // Switching clears the old controller once and does not attach the new one.
    s.container->set_controller(other);
    EXPECT_EQ(s.controller->clears, 1);
    EXPECT_EQ(other->container_links, 0); // not attached
    std::shared_ptr<graphics::container_controller> now;
    s.container->get_controller(now);
    EXPECT_EQ(now, other);
}

TEST(ContainerOptions, ColoursByIndex)
{
    // Colours need no application.
    auto c = make_container(nullptr);
    // By default boxes without a renderer and the renderers' backgrounds are
    // opaque black, the margins grey.
    EXPECT_EQ(c->empty_box_colour, 0xFF000000u);
    EXPECT_EQ(c->background_colour, 0xFF404040u);
    EXPECT_EQ(c->renderer_background_colour, 0xFF000000u);
    const std::uint32_t colours[] = {0xFF112233, 0xFF445566, 0xFF778899};
    // Indices 0, 1 and 2 map to empty_box_colour, background_colour and
    // renderer_background_colour.
    for (int i = 0; i < 3; ++i)
        c->set_colour(i, &colours[i]);
    const std::uint32_t ignored = 0xFFFFFFFF;
    // Index 3 matches no colour and is ignored.
    c->set_colour(3, &ignored);
    for (int i = 0; i < 3; ++i) {
        std::uint32_t out = 0;
        c->get_colour(i, out);
        EXPECT_EQ(out, colours[i]) << i;
    }
    std::uint32_t untouched = 7;
    // An unknown index leaves the output as it was (7 here).
    c->get_colour(3, untouched);
    EXPECT_EQ(untouched, 7u);
    EXPECT_EQ(c->empty_box_colour, colours[0]);
    EXPECT_EQ(c->background_colour, colours[1]);
    EXPECT_EQ(c->renderer_background_colour, colours[2]);
}

TEST(ContainerOptions, HooksThirteenAndNineteenAreNotStored)
{
    container_setup s(100, 100, 3);
    int calls = 0;
    auto hook = [&](ocontainer_wnd&, std::intptr_t, const std::shared_ptr<object>&) { return ++calls, 1; };
    // Hooks 13 and 19 are accepted but never called by the wheel or by painting.
    s.container->set_box_callback(13, hook, {});
    s.container->set_box_callback(19, hook, {});
    // Nothing stored for the wheel, so this step moves from page 0 to 1.
    s.container->on_wheel(120);
    s.container->paint();
    EXPECT_EQ(calls, 0);
    // Hook 18 answers nonzero, which takes the next wheel step and leaves the page at 1.
    s.container->set_box_callback(18, hook, {});
    s.container->on_wheel(120);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.container->get_current_page(), 1); // the first step paged, the hooked one did not
}

} // namespace
} // namespace vemi::viewer::testing
