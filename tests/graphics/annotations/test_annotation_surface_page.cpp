/*
 * Drives the surface page of the annotation information box through a subclass that keeps check
 * states, texts, enabled flags and write counts in maps, then reads those maps back. Each test
 * lays regions from the script's cases with `lay`, which puts every region on a fresh image of
 * `surface_page_renderer` and appends it to `selection`, the list the page's selection finder
 * hands back. The page is then asked to `summarize`, `refresh`, `toggle` or
 * `apply_threshold_text`. The test compares the stored texts and the regions' settings with values
 * worked out from the case tables. The last test repeats the label click through the real dialog
 * and a platform command message.
 */
#include "surface_fixture.h"
#include "info_box_page_selection.h"

#include "graphics/annotations/windows/dial_annotation_info_box_surface.h"
#include "graphics/annotations/windows/oannotation_info_box_surface_wnd_mfc.h"
#include "platform/control_messages.h"
#include "platform/message.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

// The surface page of the information box, on a host that records its
// controls, over the regions and images of write_surface_images.py.
namespace vemi::graphics::testing {
namespace {

// Overrides the control calls of the page so that every check, text and enable state lands in a
// map keyed by control code; reading a code never set gives 0 or an empty text, since the maps'
// operator[] inserts a default.
class recorded_surface_page final : public oannotation_info_box_surface_wnd
{
public:
    using oannotation_info_box_surface_wnd::oannotation_info_box_surface_wnd;
    void set_check(int code, int state) override { checks[code] = state; }
    void set_text(int code, const std::wstring& text) override
    {
        texts[code] = text;
        // Counts every write per code, so a rewrite of the same text can be told apart from no
        // write at all.
        ++writes[code];
    }
    void enable_control(int code, int flag) override { enabled[code] = flag; }
    // Reports check states only for codes 10 to 18 and -1 for any other code, so the page reads
    // back exactly the check boxes the tests set, such as 17 or 18 before a threshold toggle.
    int get_check(int code) override { return code >= 10 && code <= 18 ? checks[code] : -1; }
    void get_text(int code, std::wstring& out) override { out = texts[code]; }

    std::map<int, int> checks;
    std::map<int, std::wstring> texts;
    std::map<int, int> enabled;
    std::map<int, int> writes;
};

// A renderer over several images: the regions are laid on `picture`, which
// each new image replaces; every image made stays in `pictures`.
class surface_page_renderer final : public renderer
{
public:
    explicit surface_page_renderer(std::shared_ptr<application> app) : renderer(std::move(app)) {}
    // Copies the pointers of every image made so far, oldest first, into the list the page asks
    // for.
    image_list get_images() override { return {pictures.begin(), pictures.end()}; }
    std::shared_ptr<image> get_current_image() override { return picture; }
    // Each call starts a new image and makes it current; regions laid afterwards go on it, while
    // earlier images stay listed.
    void next_picture()
    {
        picture = image::create(L"picture");
        pictures.push_back(picture);
    }
    std::shared_ptr<image> picture;
    std::vector<std::shared_ptr<image>> pictures;
};

struct surface_page_fixture : surface_images
{
    std::shared_ptr<surface_page_renderer> view = std::make_shared<surface_page_renderer>(app);
    std::shared_ptr<recorded_surface_page> page = std::make_shared<recorded_surface_page>(app);
    // The rows of the script, loaded in SetUp.
    std::vector<surface_case> table;
    // The annotations the page treats as selected; tests clear, extend or pop it after SetUp and
    // expect the page to see the change.
    oannotation_info_box_surface_wnd::annotation_list selection;

    void SetUp() override
    {
        surface_images::SetUp();
        table = cases();
        // Hooks the page's selection lookup to this view and `selection`, so find_selection and
        // refresh work without a real container.
        page->selection_finder = fixed_info_box_selection(view, selection);
    }

    const surface_case& case_named(const std::string& name)
    {
        for (const auto& c : table)
            if (c.name == name)
                return c;
        // A missing name records a failure but returns the first row, so the test runs on and
        // reports further mismatches.
        ADD_FAILURE() << "no case " << name;
        return table.front();
    }

    // The region of case `name` on a new image of the view.
    std::shared_ptr<test_region> lay(const std::string& name)
    {
        const surface_case& c = case_named(name);
        view->next_picture();
        show_in(view, c.file, c.frame);
        // Any kind other than "polygon" is built as an ellipse.
        auto s = c.kind == "polygon" ? polygon(view, c.params) : ellipse(view, c.params);
        s->min_threshold_enabled = c.min_on;
        s->min_threshold = c.min;
        s->max_threshold_enabled = c.max_on;
        s->max_threshold = c.max;
        s->on = view;
        // The region kind of the tests takes its shape area and centre as
        // given: the script's counted area, in the unit of its statistics,
        // and the first point, in centimetres where the image is calibrated.
        const bool calibrated = c.unit == surface_unit_square_centimetres;
        s->has_area = 1;
        s->area = c.values[6];
        s->area_unit = calibrated ? surface_unit_square_centimetres : surface_unit_pixels;
        s->has_centre = 1;
        s->centre_value = {c.params[0], c.params[1]};
        s->centre_unit = calibrated ? surface_unit_centimetres : surface_unit_pixels;
        // Appending makes the region part of what the page reports as selected; a second `lay`
        // adds a second region rather than replacing the first.
        selection.push_back(s);
        return s;
    }
};

// Formats one or two doubles with printf rules into at most 159 characters and widens them byte by
// byte, which matches while the captions are ASCII; a format with one conversion leaves `b`
// unused, e.g. ("%0.2lf", 3.14159) gives L"3.14".
std::wstring surface_page_number(const char* format, double a, double b = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return std::wstring(text, text + std::strlen(text));
}

// The rescale pair of each image of the script.
struct image_rescale
{
    const char* file;
    double slope;
    double intercept;
};
// Stored value = slope × raw + intercept for each file, so "s16" maps raw 600 to 2 × 600 − 1024 =
// 176.
constexpr image_rescale surface_page_rescales[] = {
    {"u8", 1, 0}, {"frames", 1, 0}, {"quarter", 1, 0}, {"s16", 2, -1024}, {"neg", -1, 100}, {"hundred", 2, -5},
};

// An unknown file records a failure and falls back to the identity pair 1, 0.
image_rescale rescale_of_file(const std::string& file)
{
    for (const auto& r : surface_page_rescales)
        if (file == r.file)
            return r;
    ADD_FAILURE() << file;
    return {"", 1, 0};
}

using surface_page = surface_page_fixture;

// Two regions on two images: the pooled statistics of both masks, from the
// script's sums of each (stored values, integers in the script).
TEST_F(surface_page, pools_two_regions_on_two_images_as_both_masks_together)
{
    const struct
    {
        const char* first;
        const char* second;
    } pairs[] = {
        {"rectangle", "frame 0"},            // no rescale, pixels
        {"quarter 400", "turned ellipse"},   // calibrated: areas in cm2 add up
        {"signed", "signed ellipse"},        // slope 2, intercept -1024
        {"negative slope", "negative slope"}, // slope -1: the spread stays positive
        {"hundred", "hundred"},              // every value equal: spread 0
    };
    // Each pair starts from an empty selection, so the two regions just laid are the only ones
    // summarized.
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.first) + " + " + p.second);
        selection.clear();
        auto first = lay(p.first);
        auto second = lay(p.second);
        // Without thresholds the areas are the shapes' own.
        double area_a = 0;
        double area_b = 0;
        int unit_a = -1;
        int unit_b = -1;
        ASSERT_TRUE(first->get_area(view, area_a, unit_a));
        ASSERT_TRUE(second->get_area(view, area_b, unit_b));
        const surface_case& a = case_named(p.first);
        const surface_case& b = case_named(p.second);
        const image_rescale ra = rescale_of_file(a.file);
        const image_rescale rb = rescale_of_file(b.file);
        // Pooling is checked only for images that share a rescale pair; mixed pairs are the next
        // test's case.
        ASSERT_TRUE(ra.slope == rb.slope && ra.intercept == rb.intercept);
        const double slope = ra.slope;
        const double intercept = ra.intercept;

        surface_selection_summary s;
        ASSERT_EQ(page->summarize(view, s, selection), 1);
        EXPECT_EQ(s.rescale_consistent, 1);
        EXPECT_EQ(s.statistics_valid, 1);
        // Index into values: min, max, mean, sd, total, sum of squares, area.
        const double n = double(a.count) + double(b.count);
        // Undoes the rescale on the total: raw sum = (total − count × intercept) / slope. For
        // slope 2, intercept −1024, count 3 and total 10, raw sum = (10 + 3072) / 2 = 1541.
        const double raw_a = (a.values[4] - a.count * intercept) / slope;
        const double raw_b = (b.values[4] - b.count * intercept) / slope;
        const double raw = raw_a + raw_b;
        const double squares = a.values[5] + b.values[5];
        // Spread from the pooled sums as sqrt(squares / n − (raw / n)²), clamped at 0 against
        // rounding and scaled by |slope|, so slope −1 keeps it positive and equal values give 0.
        const double spread = std::fabs(slope) * std::sqrt(std::max(0.0, squares / n - (raw / n) * (raw / n)));
        EXPECT_EQ(s.count, a.count + b.count);
        EXPECT_DOUBLE_EQ(s.sum_of_squares, squares);
        EXPECT_NEAR(s.total, a.values[4] + b.values[4], 1e-6 * std::fabs(a.values[4] + b.values[4]) + 1e-9);
        // The mean goes back through the rescale: slope × raw / n + intercept.
        EXPECT_NEAR(s.mean, slope * raw / n + intercept, 1e-9 * std::fabs(s.mean) + 1e-9);
        EXPECT_NEAR(s.standard_deviation, spread, 1e-6 * spread + 1e-6);
        EXPECT_GE(s.standard_deviation, 0.0);
        EXPECT_FALSE(std::isnan(s.standard_deviation));
        EXPECT_EQ(s.minimum, std::min(a.values[0], b.values[0]));
        EXPECT_EQ(s.maximum, std::max(a.values[1], b.values[1]));
        // Areas are summed only when both regions are in square centimetres; otherwise the area
        // row shows the placeholder checked below.
        if (unit_a == surface_unit_square_centimetres && unit_b == unit_a) {
            EXPECT_EQ(s.area_valid, 1);
            EXPECT_EQ(s.area_unit, surface_unit_square_centimetres);
            EXPECT_NEAR(s.area, area_a + area_b, 1e-9);
        }

        // refresh fills the captions: 13 the total with no decimals, 14 the mean and 15 the spread
        // with two, 12 minimum / maximum with three, 10 the area.
        page->refresh(view, selection);
        EXPECT_EQ(page->texts[13], surface_page_number("%0.0lf", s.total));
        EXPECT_EQ(page->texts[14], surface_page_number("%0.2lf", s.mean));
        EXPECT_EQ(page->texts[15], surface_page_number("%0.2lf", s.standard_deviation));
        EXPECT_EQ(page->texts[12], surface_page_number("%0.3lf / %0.3lf", s.minimum, s.maximum));
        EXPECT_EQ(page->texts[10], unit_a == surface_unit_square_centimetres && unit_b == unit_a
                                       ? surface_page_number("%0.3lf cm2", area_a + area_b)
                                       : std::wstring(L"-- cm2"));
    }
}

TEST_F(surface_page, regions_under_different_rescales_show_placeholders)
{
    lay("quarter 400");
    lay("signed");
    surface_selection_summary s;
    ASSERT_EQ(page->summarize(view, s, selection), 1);
    // "quarter 400" and "signed" come from images with different rescale pairs, so the summary
    // marks them inconsistent and every value row shows "--".
    EXPECT_EQ(s.rescale_consistent, 0);
    page->refresh(view, selection);
    const std::pair<int, const wchar_t*> rows[] = {
        {10, L"-- cm2"}, {11, L"-- / --"}, {12, L"-- / --"}, {13, L"--"}, {14, L"--"}, {15, L"--"},
    };
    for (const auto& [code, text] : rows)
        EXPECT_EQ(page->texts[code], text) << code;

    // One of them alone shows its values.
    selection.pop_back();
    // With the second region dropped a single rescale is left, so the total and area come back.
    page->refresh(view, selection);
    EXPECT_NE(page->texts[13], L"--");
    EXPECT_NE(page->texts[10], L"-- cm2");
}

TEST_F(surface_page, captions_of_one_region_in_pixels_and_in_centimetres)
{
    const struct
    {
        const char* name;
        const char* centre_format;
        // centre_factor turns the centre's unit into the shown one: 1 for pixels, 10 for
        // centimetres shown as millimetres, e.g. 2.5 cm shows as 25.00 mm.
        double centre_factor;
        bool area_shown;
    } rows[] = {
        {"rectangle", "%0.2lf / %0.2lf px", 1.0, false},
        {"quarter 400", "%0.2lf / %0.2lf mm", 10.0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        selection.clear();
        auto s = lay(row.name);
        const surface_case& c = case_named(row.name);
        point2 centre{0, 0};
        int unit = -1;
        ASSERT_TRUE(s->get_center(view, centre, unit));
        double area = 0;
        int area_unit = -1;
        ASSERT_TRUE(s->get_area(view, area, area_unit));
        // Only a calibrated image yields an area in square centimetres; in pixels the area row
        // keeps "-- cm2".
        EXPECT_EQ(area_unit == surface_unit_square_centimetres, row.area_shown);
        page->refresh(view, selection);
        EXPECT_EQ(page->texts[11],
                  surface_page_number(row.centre_format, centre.x * row.centre_factor, centre.y * row.centre_factor));
        EXPECT_EQ(page->texts[10], row.area_shown ? surface_page_number("%0.3lf cm2", area) : L"-- cm2");
        EXPECT_EQ(page->texts[12], surface_page_number("%0.3lf / %0.3lf", c.values[0], c.values[1]));
        EXPECT_EQ(page->texts[13], surface_page_number("%0.0lf", c.values[4]));
        EXPECT_EQ(page->texts[14], surface_page_number("%0.2lf", c.values[2]));
        EXPECT_EQ(page->texts[15], surface_page_number("%0.2lf", c.values[3]));
        // With one region laid, every control from 10 to 18 is enabled, while the threshold edit
        // 19 stays disabled and empty.
        for (int code = 10; code <= 18; ++code)
            EXPECT_EQ(page->enabled[code], 1) << code;
        EXPECT_EQ(page->enabled[19], 0);
        EXPECT_EQ(page->texts[19], L"");
    }
}

TEST_F(surface_page, an_empty_selection_shows_the_empty_state)
{
    page->refresh(view, selection);
    // With nothing selected the captions show zeros, not the "--" placeholders of an inconsistent
    // selection, and every control from 10 to 20 is disabled.
    EXPECT_EQ(page->texts[10], L"0 cm2");
    EXPECT_EQ(page->texts[11], L"0 / 0");
    EXPECT_EQ(page->texts[13], L"0");
    for (int code = 10; code <= 20; ++code)
        EXPECT_EQ(page->enabled[code], 0) << code;
}

TEST_F(surface_page, enabling_a_threshold_starts_it_at_the_smallest_minimum_or_largest_maximum)
{
    const struct
    {
        int setting;
        int code;
    } rows[] = {{oannotation_info_box_surface_wnd::min_threshold_on, 17},
                {oannotation_info_box_surface_wnd::max_threshold_on, 18}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.setting);
        selection.clear();
        auto a = lay("rectangle");
        auto b = lay("frame 0");
        // DBL_MAX in both thresholds marks them unset, so the toggle must pick a start value
        // itself.
        for (const auto& s : {a, b})
            s->min_threshold = s->max_threshold = DBL_MAX; // no value yet
        const bool minimum = row.setting == oannotation_info_box_surface_wnd::min_threshold_on;
        // Minimum switch: the smaller of the two cases' minima; maximum switch: the larger of
        // their maxima.
        const double wanted = minimum ? std::min(case_named("rectangle").values[0], case_named("frame 0").values[0])
                                      : std::max(case_named("rectangle").values[1], case_named("frame 0").values[1]);
        app->events.clear();
        // The check state a click would leave is stored before toggle runs.
        page->set_check(row.code, 1);
        page->toggle(row.code, row.setting);
        for (const auto& s : {a, b}) {
            EXPECT_EQ(minimum ? s->min_threshold_enabled : s->max_threshold_enabled, 1);
            EXPECT_EQ(minimum ? s->min_threshold : s->max_threshold, wanted);
        }
        // One toggle over two regions raises exactly one event of code 2811, counted from the
        // clear above.
        EXPECT_EQ(app->of(2811).size(), 1u);

        page->refresh(view, selection);
        // The edit under each switch is two codes further on: 19 for the minimum at 17, 20 for the
        // maximum at 18.
        EXPECT_EQ(page->enabled[row.code + 2], 1);
        EXPECT_EQ(page->texts[row.code + 2], surface_page_number("%0.3lf", wanted));
    }
}

TEST_F(surface_page, mixed_label_settings_show_mixed_and_a_click_sets_them_on_both)
{
    auto a = lay("rectangle");
    auto b = lay("frame 0");
    // Clears the bit of value 8 on the second region only; the checks then show state 2 where the
    // regions differ and 1 where both agree.
    b->label_items = 63 & ~8;
    b->fill = 1;
    page->refresh(view, selection);
    EXPECT_EQ(page->checks[14], 2); // mean
    EXPECT_EQ(page->checks[16], 2); // fill
    EXPECT_EQ(page->checks[10], 1); // area

    // A click on a mixed check sets the setting on every selected region, restoring 63 on both.
    page->toggle(14, oannotation_info_box_surface_wnd::mean_label);
    EXPECT_EQ(a->label_items, 63);
    EXPECT_EQ(b->label_items, 63);
    EXPECT_EQ(app->of(2811).size(), 1u);

    // Nothing changes: no event.
    page->toggle(14, oannotation_info_box_surface_wnd::mean_label);
    EXPECT_EQ(app->of(2811).size(), 1u);
}

TEST_F(surface_page, threshold_texts_that_are_no_number_or_unchanged_are_restored)
{
    auto a = lay("rectangle");
    auto b = lay("frame 0");
    for (const auto& s : {a, b}) {
        s->min_threshold_enabled = 1;
        s->min_threshold = 20;
    }
    const struct
    {
        const wchar_t* typed;
        const wchar_t* after;
        double threshold;
    } rows[] = {
        {L"abc", L"20.000", 20},
        {L"20.000", L"20.000", 20},
        {L"", L"20.000", 20},
        {L"35.5", L"35.5", 35.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.typed, row.typed + std::wcslen(row.typed)));
        page->texts[19] = row.typed;
        // Rows run in order against the same regions: text that is no number, equal to the current
        // value or empty puts the current value back with three decimals, while a new number is
        // applied to both regions and left as typed.
        page->apply_threshold_text(oannotation_info_box_surface_wnd::min_threshold_value, 19);
        EXPECT_EQ(page->texts[19], row.after);
        EXPECT_EQ(a->min_threshold, row.threshold);
        EXPECT_EQ(b->min_threshold, row.threshold);
    }

    // Different values: the common text is empty.
    b->min_threshold = 40;
    page->texts[19] = L"x";
    page->apply_threshold_text(oannotation_info_box_surface_wnd::min_threshold_value, 19);
    // When the selected thresholds differ there is no common value to put back, so the edit is
    // cleared.
    EXPECT_EQ(page->texts[19], L"");
}

TEST_F(surface_page, selections_other_than_surfaces_are_left_out)
{
    auto a = lay("rectangle");
    auto line_type = make_test_type(app);
    // A non-surface annotation in the selection must be dropped by find_selection, leaving only
    // the region.
    selection.push_back(line_type->create_annotation(L"2D", L"line", nullptr));
    std::shared_ptr<container_wnd> c;
    std::shared_ptr<renderer> r;
    oannotation_info_box_surface_wnd::annotation_list found;
    ASSERT_EQ(page->find_selection(c, found, r), 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front(), a);
}

// The page over its dialog on the offscreen platform: captions in the check
// boxes, a click on a mixed check box switches the setting on for both.
TEST_F(surface_page, the_dialog_shows_the_captions_and_takes_clicks)
{
    auto a = lay("rectangle");
    auto b = lay("frame 0");
    b->label_items = 63 & ~8;
    // A real page with its dialog, given the recorded page's selection finder so both see the same
    // regions.
    auto window = create_annotation_info_box_surface_wnd(app);
    window->selection_finder = page->selection_finder;
    auto parent = info_box_page_parent::make(app);
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(window->create_page(parent), 1);
    dial_annotation_info_box_surface* d = window->dialog();
    ASSERT_NE(d, nullptr);
    window->refresh(view, selection);
    surface_selection_summary s;
    ASSERT_EQ(page->summarize(view, s, selection), 1);
    EXPECT_EQ(d->control(13)->get_text(), surface_page_number("%0.0lf", s.total));
    EXPECT_EQ(d->control(14)->get_text(), surface_page_number("%0.2lf", s.mean));
    EXPECT_EQ(d->control(10)->get_text(), L"-- cm2");
    EXPECT_EQ(d->check(14)->get_check(), 2);
    EXPECT_FALSE(d->edit(19)->is_enabled());

    gui_check_box* mean = d->check(14);
    // Sends the click as the platform's command message: the check's control id with the clicked
    // notification in wparam and the check's handle in lparam, as the check box itself would
    // report it.
    platform::send_message(d->handle(), platform::wm::command,
                           platform::make_wparam(dial_annotation_info_box_surface::control_ids[14],
                                                 platform::bn::clicked),
                           platform::lparam(mean->handle().value));
    EXPECT_EQ(a->label_items, 63);
    EXPECT_EQ(b->label_items, 63);
    EXPECT_EQ(app->of(2811).size(), 1u);
    // The page window is destroyed before its parent.
    window->destroy_window();
    parent->destroy_window();
}

} // namespace
} // namespace vemi::graphics::testing
