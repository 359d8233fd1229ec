// The mammography controller on files written by pydicom: its four view
// boxes, the view names, placeholders, progress and the first page shown.
#include "mammo_fixture.h"

#include "graphics/containers/container_synchro_item.h"
#include "graphics/renderer_type.h"

#include <gtest/gtest.h>

namespace vemi::viewer::testing {
namespace {

using images = std::vector<std::shared_ptr<opened_image>>;

// A 100 x 100 world built around the mammography type. mammo keeps what mammo_of returns for it,
// so tests can reach the controller's own methods.
struct mammo_world : controller_world
{
    mammo_world() : controller_world(100, 100, L"MAMMO CONTROLLER") { mammo = mammo_of(*this); }

    // The box (renderer position) whose image item shows `image`; -1.
    int box_of(const std::shared_ptr<opened_image>& image) const
    {
        // Scans boxes in renderer order and returns the first match.
        const auto shown = shown_images();
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] == image.get())
                return int(i);
        return -1;
    }
    // The placeholders the boxes show: 'P' pending, 'A' absent, 'I' an
    // image, '-' nothing.
    std::string states() const
    {
        std::string out;
        int box = 0;
        for (const auto* shown : shown_images()) {
            // Each box has its own pending and absent placeholder, so comparing pointers tells a
            // placeholder apart from a real image.
            const auto* pending = mammo->get_pending_placeholder(box).get();
            const auto* absent = mammo->get_absent_placeholder(box).get();
            out += !shown ? '-' : shown == pending ? 'P' : shown == absent ? 'A' : 'I';
            ++box;
        }
        return out;
    }

    std::shared_ptr<container_controller_mammo> mammo;
};

// Skips the test when no pydicom is available, since those tests write DICOM files to disk.
#define REQUIRE_PYDICOM()                                                                                           \
    if (!have_pydicom())                                                                                            \
    GTEST_SKIP() << "pydicom is missing"

TEST(ContainerControllerMammo, TypeIsRegisteredBesideTheTwoDimensionalOne)
{
    mammo_world w;
    ASSERT_TRUE(w.type);
    EXPECT_EQ(w.type->get_name(), L"MAMMO CONTROLLER");
    ASSERT_TRUE(w.mammo);
    std::shared_ptr<graphics::container_controller_type> t;
    w.mammo->get_type(t);
    EXPECT_EQ(t, w.type);
    // The 2D type is found in the same manager.
    EXPECT_TRUE(w.app->manager->find_container_controller_type(L"2D CONTROLLER"));
    // Like the 2D controller, it registers seven listeners keyed by its address.
    EXPECT_EQ(w.app->listeners_of(w.mammo.get()), 7);
    // Nothing to arrange, sort by dialog or reload.
    EXPECT_EQ(w.mammo->has_several_images(), 0);
    EXPECT_EQ(w.mammo->reorder_with_dialog(nullptr), 0);
    EXPECT_EQ(w.mammo->refresh_load_state(), 0);
}

// Four view boxes on a finished series are enough for the 2D rule, yet the
// re-order dialog is never offered, nor run.
TEST(ContainerControllerMammo, NeverReorders)
{
    mammo_world w;
    w.mammo->add_series(mammo_series({}, 0, 0), 0, nullptr, 0);
    ASSERT_EQ(w.mammo->get_renderers()->size(), 4u);
    EXPECT_EQ(w.mammo->can_arrange(), 1);
    EXPECT_FALSE(w.mammo->can_reorder());
    const auto before = w.shown_images();
    // The renderer list is copied so its order and identity can be compared after reorder.
    const auto renderers = *w.mammo->get_renderers();
    // Returns at once: no modal dialog runs.
    w.mammo->reorder(w.container);
    EXPECT_EQ(w.shown_images(), before);
    EXPECT_EQ(*w.mammo->get_renderers(), renderers);
}

// supports_series needs at least one series whose code is exactly MG. Case matters, an empty list
// or a series without a record fails, and a single MG series in a mixed list is enough.
TEST(ContainerControllerMammo, TakesOnlyListsWithAnExactMgSeries)
{
    mammo_world w;
    const auto ct = mammo_series({}, 0, 0, L"CT");
    const auto mg = mammo_series({}, 0, 0, L"MG");
    const auto lower = mammo_series({}, 0, 0, L"mg");
    EXPECT_EQ(w.mammo->supports_series({}), 0);
    EXPECT_EQ(w.mammo->supports_series({ct}), 0);
    EXPECT_EQ(w.mammo->supports_series({lower}), 0);
    EXPECT_EQ(w.mammo->supports_series({ct, mg}), 1);
    EXPECT_EQ(w.mammo->supports_series({opened_series::create()}), 0) << "no record";
    // An unsupported series is refused: no boxes and no entry.
    w.mammo->add_series(ct, 1, nullptr, 0);
    EXPECT_TRUE(w.mammo->get_renderers()->empty());
    EXPECT_EQ(w.mammo->contains_series(ct), 0);
}

TEST(ContainerControllerMammo, FirstSeriesBuildsFourPendingViewBoxes)
{
    mammo_world w;
    const auto s = mammo_series({}, 8, 0);
    // With no series there is nothing loading, so progress is 1.
    EXPECT_EQ(w.mammo->get_load_progress(), 1.0) << "nothing loads";
    w.mammo->add_series(s, 1, nullptr, 0);
    const auto& boxes = *w.mammo->get_renderers();
    ASSERT_EQ(boxes.size(), 4u);
    std::vector<std::wstring> labels;
    for (const auto& r : boxes) {
        ASSERT_TRUE(r->get_type());
        EXPECT_EQ(r->get_type()->get_name(), L"MAMMO RENDERER");
        ASSERT_TRUE(r->get_current_image());
        EXPECT_EQ(r->get_current_image(), r->get_main_image());
        labels.push_back(r->get_current_image()->label);
    }
    // Boxes are built in the fixed order RCC, LCC, RMLO, LMLO, so boxes 0 to 3 stand for those
    // views.
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"RCC", L"LCC", L"RMLO", L"LMLO"}));
    EXPECT_EQ(w.states(), "PPPP");
    // The pending placeholder reads as downloading, the absent one as an
    // error without text.
    EXPECT_EQ(w.mammo->get_pending_placeholder(0)->get_status().state, 8);
    const auto absent = w.mammo->get_absent_placeholder(0)->get_status();
    EXPECT_EQ(absent.state, 1);
    EXPECT_EQ(absent.status, -1);
    EXPECT_TRUE(absent.message.empty());
    // The entry expects four images, one per box, and progress starts at 0.
    EXPECT_EQ(w.mammo->find_series_entry(s)->images_expected, 4);
    EXPECT_EQ(w.mammo->get_load_progress(), 0.0);
    // Building the boxes tells the views once.
    EXPECT_EQ(w.app->count(2822), 1);
    // A second add of the same series changes nothing.
    w.mammo->add_series(s, 1, nullptr, 0);
    EXPECT_EQ(w.mammo->get_renderers()->size(), 4u);
    EXPECT_EQ(w.mammo->get_series_entries().size(), 1u);
}

struct view_case
{
    // Used both as the trace label and as the first member of the file written for the case.
    const char* what;
    const char* tags; // JSON members besides the name
    const wchar_t* name; // null: not checked
    int box;             // -1: shown nowhere
};

TEST(ContainerControllerMammo, NamesTheViewAndHangsTheImageInItsBox)
{
    REQUIRE_PYDICOM();
    // A code sequence with scheme SRT or SNM3 and an exact lower-case meaning overrides the
    // position, as in the cranio-caudal case. A DCM scheme, a capitalised meaning or another code
    // value gives no name, and an empty sequence falls back to the position. Names outside the
    // four boxes, such as RML or rcc, are built but shown nowhere.
    const view_case cases[] = {
        {"position", R"("laterality": "R", "position": "CC")", L"RCC", 0},
        {"code SRT", R"("laterality": "L", "position": "CC", "code": ["R-10226", "SRT", "medio-lateral oblique"])",
         L"LMLO", 3},
        {"code SNM3", R"("laterality": "L", "code": ["R-10226", "SNM3", "medio-lateral oblique"])", L"LMLO", 3},
        {"cranio-caudal", R"("laterality": "L", "position": "MLO", "code": ["R-10242", "SRT", "cranio-caudal"])",
         L"LCC", 1},
        {"right oblique", R"("laterality": "R", "position": "MLO")", L"RMLO", 2},
        {"other scheme", R"("laterality": "R", "position": "MLO", "code": ["R-10226", "DCM", "medio-lateral oblique"])",
         L"", -1},
        {"capital meaning", R"("laterality": "R", "position": "MLO", "code": ["R-10226", "SRT", "Medio-lateral oblique"])",
         L"", -1},
        {"other code", R"("laterality": "R", "code": ["R-102D0", "SRT", "cranio-caudal"])", L"", -1},
        {"empty sequence", R"("laterality": "R", "position": "CC", "code": [])", L"RCC", 0},
        {"no laterality", R"("position": "CC")", L"", -1},
        {"no view", R"("laterality": "L")", L"", -1},
        {"other position", R"("laterality": "R", "position": "ML")", L"RML", -1},
        {"mistyped laterality", R"("laterality": 1, "position": "CC")", nullptr, -1},
        {"lower case", R"("laterality": "r", "position": "cc")", L"rcc", -1},
    };
    test::temp_folder folder;
    mammo_world w;
    std::vector<mammo_file> files;
    for (const auto& c : cases)
        files.push_back({c.what, c.tags});
    // Writes one file per case and opens them in order, so opened[n] pairs with cases[n].
    const auto opened = write_and_open(w, folder.path(), files);
    ASSERT_EQ(opened.size(), std::size(cases));
    for (std::size_t n = 0; n < opened.size(); ++n) {
        const auto& c = cases[n];
        const auto& image = opened[n];
        SCOPED_TRACE(c.what);
        if (c.name) {
            EXPECT_EQ(container_controller_mammo::derive_view_name(image), c.name);
        }
        // Each image goes in its own one-image series. clear then drops the series, so the next
        // case starts from four fresh boxes.
        w.mammo->add_series(mammo_series({image}, 0), 0, nullptr, 0);
        EXPECT_EQ(w.box_of(image), c.box);
        ASSERT_EQ(w.mammo->get_renderers()->size(), 4u);
        w.mammo->clear(0, 1, nullptr);
    }
    // A null image and an image without a file both name no view.
    EXPECT_EQ(container_controller_mammo::derive_view_name(nullptr), L"");
    EXPECT_EQ(container_controller_mammo::derive_view_name(opened_image::create()), L"") << "no file";
}

TEST(ContainerControllerMammo, TheFirstImageOfAViewKeepsItsBox)
{
    REQUIRE_PYDICOM();
    test::temp_folder folder;
    mammo_world w;
    const char* lcc = R"("laterality": "L", "position": "CC")";
    const auto opened = write_and_open(w, folder.path(), {{"lcc1", lcc}, {"lcc2", lcc}, {"lcc3", lcc}});
    ASSERT_EQ(opened.size(), 3u);
    const auto &first = opened[0], &second = opened[1], &third = opened[2];
    // Three images share the LCC view, and the series starts with only the first two.
    const auto s = mammo_series({first, second}, 8, 3);
    w.mammo->add_series(s, 0, nullptr, 0);
    EXPECT_EQ(w.box_of(first), 1);
    EXPECT_EQ(w.box_of(second), -1);
    // Only the first LCC image is shown, in box 1. The second finds its box taken, and the other
    // boxes stay pending.
    EXPECT_EQ(w.states(), "PIPP");
    // A later arrival of the same view is not shown either.
    s->set_image(third, 2, 3);
    const auto before = w.app->count(2822);
    w.app->broadcast(2704, arg(s.get()), arg(third.get()));
    EXPECT_EQ(w.box_of(third), -1);
    EXPECT_EQ(w.box_of(first), 1);
    EXPECT_EQ(w.app->count(2822), before) << "nothing placed, nothing told";
}

TEST(ContainerControllerMammo, BoxesWithoutAnImageTurnAbsentWhenLoadingEnds)
{
    REQUIRE_PYDICOM();
    test::temp_folder folder;
    mammo_world w;
    const auto opened = write_and_open(w, folder.path(),
                                       {{"rcc", R"("laterality": "R", "position": "CC")"},
                                        {"lcc", R"("laterality": "L", "position": "CC")"},
                                        {"rmlo", R"("laterality": "R", "position": "MLO")"}});
    ASSERT_EQ(opened.size(), 3u);
    const auto &rcc = opened[0], &lcc = opened[1], &rmlo = opened[2];
    // The series starts with only RCC, so box 0 is filled and the other three wait.
    const auto s = mammo_series({rcc}, 8, 2);
    w.mammo->add_series(s, 0, nullptr, 0);
    EXPECT_EQ(w.states(), "IPPP");
    EXPECT_TRUE(w.app->queued.empty()) << "state 8 is already loading";

    // The second image arrives (event 2704): announced and hung.
    s->set_image(lcc, 1, 2);
    const auto before = w.app->count(2822);
    w.app->broadcast(2704, arg(s.get()), arg(lcc.get()));
    EXPECT_EQ(w.states(), "IIPP");
    EXPECT_EQ(w.app->count(2822) - before, 1);
    // While the series is still in state 8, progress stays between 0 and 1.
    EXPECT_GE(w.mammo->get_load_progress(), 0.0);
    EXPECT_LT(w.mammo->get_load_progress(), 1.0);

    // Loading ends (event 2705): the oblique boxes are absent.
    s->set_status(operation_result{0, 0, {}});
    w.app->broadcast(2705, arg(s.get()), 0);
    // Boxes still pending turn absent, and their loading status reads code 1 and value -1, the
    // same pair as the absent placeholder.
    EXPECT_EQ(w.states(), "IIAA");
    EXPECT_EQ(w.box_of(rcc), 0);
    EXPECT_EQ(w.box_of(lcc), 1);
    EXPECT_EQ(w.mammo->get_load_progress(), 1.0) << "nothing loads";
    const auto absent = w.mammo->get_renderers()->back()->get_current_image()->get_loading_status();
    EXPECT_EQ(absent.code, 1);
    EXPECT_EQ(absent.value, -1);

    // A new series makes the absent boxes wait again, the filled ones stay;
    // its right oblique image fills the third box.
    const auto more = mammo_series({rmlo}, 8, 2);
    w.mammo->add_series(more, 0, nullptr, 0);
    // The new series fills box 2 with RMLO, and box 3 goes back to pending.
    EXPECT_EQ(w.states(), "IIIP");
    EXPECT_EQ(w.box_of(rmlo), 2);
    // The first series' end while the second still loads changes nothing.
    w.app->broadcast(2705, arg(s.get()), 0);
    EXPECT_EQ(w.states(), "IIIP");
    more->set_status(operation_result{0, 0, {}});
    w.app->broadcast(2705, arg(more.get()), 0);
    // Only when the second series ends too does box 3 turn absent.
    EXPECT_EQ(w.states(), "IIIA");

    // Removing the first series takes its boxes away; a later image of
    // their views finds no box.
    w.mammo->remove_series(s, 0, nullptr);
    ASSERT_EQ(w.mammo->get_renderers()->size(), 2u);
    EXPECT_EQ(w.box_of(rmlo), 0);
    more->set_image(rcc, 1, 2);
    w.app->broadcast(2704, arg(more.get()), arg(rcc.get()));
    // rcc now arrives in the second series, but its view's box is gone, so it is shown nowhere.
    EXPECT_EQ(w.box_of(rcc), -1);
    EXPECT_EQ(w.mammo->get_renderers()->size(), 2u) << "no box is rebuilt";
    w.mammo->clear(0, 1, nullptr);
    EXPECT_TRUE(w.mammo->get_renderers()->empty());
    // After clear, the next series builds four boxes again.
    w.mammo->add_series(mammo_series({}, 8, 0), 0, nullptr, 0);
    EXPECT_EQ(w.states(), "PPPP") << "four new boxes";
}

TEST(ContainerControllerMammo, ASeriesAlreadyCompleteEndsAtOnceAndAWaitingOneIsQueued)
{
    REQUIRE_PYDICOM();
    test::temp_folder folder;
    mammo_world w;
    const auto opened = write_and_open(w, folder.path(), {{"lmlo", R"("laterality": "L", "position": "MLO")"}});
    ASSERT_EQ(opened.size(), 1u);
    const auto& lmlo = opened[0];
    // The series is complete when added, so loading ends at once: the three views without an image
    // are absent and progress is 1.
    w.mammo->add_series(mammo_series({lmlo}, 0), 0, nullptr, 0);
    EXPECT_EQ(w.states(), "AAAI");
    EXPECT_EQ(w.mammo->get_load_progress(), 1.0);

    mammo_world waiting;
    // A series in state 5 is queued with second value 1, and its boxes stay pending.
    const auto s = mammo_series({}, 5, 0);
    waiting.mammo->add_series(s, 0, nullptr, 0);
    ASSERT_EQ(waiting.app->queued.size(), 1u);
    EXPECT_EQ(waiting.app->queued[0].first, s);
    EXPECT_EQ(waiting.app->queued[0].second, 1);
    EXPECT_EQ(waiting.states(), "PPPP");
}

TEST(ContainerControllerMammo, LoadingEndTurnsToTheFirstFilledPage)
{
    REQUIRE_PYDICOM();
    test::temp_folder folder;
    ASSERT_TRUE(write_mammo_images(folder.path(), R"([{"name": "lcc.dcm", "laterality": "L", "position": "CC"}])"));
    struct grid_case
    {
        int rows, columns;
        int leader_elsewhere;
        int page;
    };
    // In a 1 x 1 grid LCC's box 1 is page 1, and in a 2 x 2 grid all four boxes share page 0. When
    // another world's container leads the synchro group, the page stays at 0.
    for (const auto& c : {grid_case{1, 1, 0, 1}, grid_case{2, 2, 0, 0}, grid_case{1, 1, 1, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.rows << " x " << c.columns << ", leader elsewhere "
                                        << c.leader_elsewhere);
        mammo_world w;
        w.container->set_grid(c.rows, c.columns, 0);
        std::shared_ptr<graphics::container_synchro_item> group;
        mammo_world other;
        if (c.leader_elsewhere) {
            // The container joins a group whose reference container belongs to the other world, so
            // it doesn't lead.
            group = std::make_shared<graphics::container_synchro_item>(nullptr, L"group");
            group->set_option(0); // the images have no study
            w.container->set_synchro_item(group);
            group->add_container(w.container, 1, 1, 0, nullptr, 0.0);
            group->set_reference_container(other.container);
        }
        const auto lcc = open_image_file(w, folder / "lcc.dcm");
        ASSERT_TRUE(lcc);
        const auto s = mammo_series({lcc}, 8, 1);
        w.mammo->add_series(s, 0, nullptr, 0);
        EXPECT_EQ(w.container->get_current_page(), 0) << "still loading";
        s->set_status(operation_result{0, 0, {}});
        w.app->broadcast(2705, arg(s.get()), 0);
        // Only LCC is filled, and the other three boxes turn absent once loading ends.
        EXPECT_EQ(w.states(), "AIAA");
        EXPECT_EQ(w.container->get_current_page(), c.page);
    }
}

} // namespace
} // namespace vemi::viewer::testing
