/*
 * Tests for annotation content items: free text, DICOM tag, dynamic text and database field, and
 * the lines built from them. Every item is drawn against fake_view, a view whose answers each test
 * sets through plain fields. With no context an item gives its label, which is what an editor's
 * preview shows. With a context that holds a view it gives its value text. The cases cover how
 * person names, times, integer and decimal strings, window level, zoom, pixel readouts and
 * database fields are formatted. They also show that a line whose value items are all empty draws
 * nothing, and they check cloning, equality and label rules.
 */
#include "db/preferences/annotation_content_item_base.h"
#include "db/preferences/annotation_set_base.h"
#include "db/items/records.h"
#include "core/text/text_utils.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace vemi;
using namespace vemi::db;
using dicom_content = annotation_content_dicom_tag_item_base<wchar_t>;
using dynamic_content = annotation_content_dynamic_text_item_base<wchar_t>;
using database_content = annotation_content_database_item_base<wchar_t>;

// A view whose answers the test sets.
class fake_view : public annotation_view
{
public:
    // Controls what get_frame_size returns; the frame itself is 512 x 256, the "Image Size"
    // dynamic text.
    bool has_frame = true;
    std::int32_t columns = 512, rows = 256;
    // Empty by default, so zoom is worked out from the camera unless a test adds a region.
    std::vector<annotation_frame_region> regions;
    bool has_window_level = true;
    double center = 40, width = 400;
    bool key_image = false;
    bool has_camera = true;
    bool orthographic = true;
    double extent = 256, rotation = 90;
    bool has_pixel = true;
    annotation_pixel_info pixel;
    std::shared_ptr<patient_base> patient;
    std::shared_ptr<study_base> study;
    std::shared_ptr<series_base> series;
    bool has_file = true;
    std::map<std::uint32_t, std::wstring> vrs;
    std::map<std::uint32_t, std::wstring> strings;
    // Counts get_tag_vr calls so a test can prove an item asks for a tag's VR only once; it is
    // mutable because the lookup is const.
    mutable int vr_lookups = 0;

    bool get_frame_size(std::int32_t& c, std::int32_t& r) const override
    {
        c = columns;
        r = rows;
        return has_frame;
    }
    bool get_frame_regions(std::vector<annotation_frame_region>& out) const override
    {
        out = regions;
        return true;
    }
    bool get_window_level(double& c, double& w) const override
    {
        c = center;
        w = width;
        return has_window_level;
    }
    bool is_key_image() const override { return key_image; }
    bool get_camera(bool& o, double& e, double& r) const override
    {
        o = orthographic;
        e = extent;
        r = rotation;
        return has_camera;
    }
    bool get_pixel_info(double, double, double, double, annotation_pixel_info& out) const override
    {
        out = pixel;
        return has_pixel;
    }
    bool get_physical_position(double x, double y, double, double, double& px, double& py, double& pz) const override
    {
        // Halving the point and fixing z makes the position text predictable: the point (10, 20)
        // is shown as "X: 5.00 mm Y: 10.00 mm Z: -1.00 mm".
        px = x / 2;
        py = y / 2;
        pz = -1.005;
        return true;
    }
    std::wstring get_text(const char* key) const override
    {
        // Only this key has a text, which the key-image dynamic item shows when key_image is true.
        return std::string_view(key) == "RENDER_KEY" ? L"Key Image" : L"";
    }
    std::shared_ptr<const patient_base> get_patient() const override { return patient; }
    std::shared_ptr<const study_base> get_study() const override { return study; }
    std::shared_ptr<const series_base> get_series() const override { return series; }
    bool has_dicom_file() const override { return has_file; }
    std::wstring get_tag_vr(std::uint32_t tag) const override
    {
        ++vr_lookups;
        auto it = vrs.find(tag);
        // A tag with no entry has an empty VR.
        return it == vrs.end() ? L"" : it->second;
    }
    bool get_dicom_string(std::uint32_t tag, const std::wstring&, std::wstring& out) const override
    {
        auto it = strings.find(tag);
        if (it == strings.end())
            return false;
        out = it->second;
        return true;
    }
    // Date lookups always fail.
    bool get_dicom_date(std::uint32_t, core::date_time&) const override { return false; }
    bool get_dicom_time(std::uint32_t tag, int& h, int& m, int& s) const override
    {
        // Only this one tag answers as a time, giving 07:05:03.
        if (tag != 0x00080030)
            return false;
        h = 7;
        m = 5;
        s = 3;
        return true;
    }
};

// Defaults to a 512 x 256 drawing area with the point at (10, 20).
annotation_text_context context_for(const std::shared_ptr<fake_view>& view, double width = 512, double height = 256,
                                    double x = 10, double y = 20)
{
    return annotation_text_context{view, width, height, x, y};
}

TEST(annotation_content, dicom_tag_labels_and_vr_cache)
{
    auto content = dicom_content::create();
    content->set_description(L"Patient's Name");
    content->set_tag(0x00100010);
    // The label is the tag as "[group:element]" in four hex digits each, followed by the
    // description.
    EXPECT_EQ(content->get_label(), L"[0010:0010] Patient's Name");
    EXPECT_EQ(content->get_text(nullptr), content->get_label());
    content->set_tag(0x0018115E);
    // Hex letters appear in upper case, and the description stays when the tag changes.
    EXPECT_EQ(content->get_label(), L"[0018:115E] Patient's Name");

    auto view = std::make_shared<fake_view>();
    view->vrs[0x00100010] = L"PN";
    view->strings[0x00100010] = L"Doe^John^^Dr==\u30c9\u30a6";
    content->set_tag(0x00100010);
    // The clone is taken before drawing, while both items still compare equal.
    auto fresh = content->clone();
    EXPECT_TRUE(fresh->equals(*content));
    const auto context = context_for(view);
    EXPECT_EQ(content->get_text(&context), L"Doe John Dr = \u30c9\u30a6");
    EXPECT_FALSE(fresh->equals(*content)); // the drawn content item cached its VR
    // A second draw does not ask the view again, so the lookup count stays at 1.
    content->get_text(&context);
    EXPECT_EQ(view->vr_lookups, 1);

    // A context with no view yields empty text rather than the label.
    annotation_text_context no_renderer;
    EXPECT_EQ(content->get_text(&no_renderer), L"");
}

TEST(annotation_content, exposure_and_time_values)
{
    auto view = std::make_shared<fake_view>();
    view->vrs[0x00181153] = L"IS";
    view->vrs[0x00080030] = L"TM";
    const auto context = context_for(view);
    // Values under this IS tag are shown divided by 1000, with trailing zeros trimmed: "2510"
    // becomes "2.51" and "1200" becomes "1.2".
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"1000", L"1"}, {L"1234", L"1.234"}, {L"1230", L"1.23"}, {L"1200", L"1.2"},
        {L"2500", L"2.5"}, {L"2510", L"2.51"}, {L"", L""},
    };
    for (const auto& [value, text] : cases) {
        view->strings[0x00181153] = value;
        // A fresh item for each value, so no VR cached in an earlier pass is reused.
        auto content = dicom_content::create();
        content->set_tag(0x00181153);
        EXPECT_EQ(content->get_text(&context), text) << value;
    }
    auto time = dicom_content::create();
    time->set_tag(0x00080030);
    EXPECT_EQ(time->get_text(&context), L"07:05:03");
    // With no DICOM file the time is empty, even though the view would still answer.
    view->has_file = false;
    EXPECT_EQ(time->get_text(&context), L"");
}

// Decimal values as people read them: a value written with more digits than
// it holds is shown with six significant ones; the others as written.
TEST(annotation_content, decimal_values_read_as_numbers)
{
    auto view = std::make_shared<fake_view>();
    view->vrs[0x00180050] = L"DS";
    view->vrs[0x00280030] = L"DS";
    view->vrs[0x00181020] = L"LO";
    const auto context = context_for(view);
    // Each case carries its own tag, because the tag's VR decides whether the value is read as a
    // number.
    struct decimal_case
    {
        std::uint32_t tag;
        const wchar_t* value;
        const wchar_t* text;
    };
    const decimal_case cases[] = {
        {0x00180050, L"1.6000000238419", L"1.6"},     // a single-precision 1.6 written out
        {0x00180050, L"2.5", L"2.5"},                 // as written
        {0x00180050, L"5.000000", L"5"},              // trailing zeros of a long form
        {0x00180050, L"0.488281", L"0.488281"},       // six significant digits: as written
        {0x00180050, L"-123.45678", L"-123.457"},
        {0x00180050, L" 0.6000000238 ", L"0.6"},      // padded
        {0x00180050, L"123456789", L"123456789"},     // would need an exponent: as written
        {0x00180050, L"1.23456789e-05", L"1.23456789e-05"}, // an exponent: as written
        {0x00180050, L"abc1234567", L"abc1234567"},   // not a number: as written
        {0x00180050, L"", L""},
        {0x00280030, L"0.48828125\\0.48828125", L"0.488281\\0.488281"},
        {0x00181020, L"1.6000000238419", L"1.6000000238419"}, // a text, not a number
    };
    // Fresh items again, so every case looks up its tag's VR.
    for (const decimal_case& c : cases) {
        view->strings[c.tag] = c.value;
        auto content = dicom_content::create();
        content->set_tag(c.tag);
        EXPECT_EQ(content->get_text(&context), c.text) << std::wstring(c.value);
    }
}

// Drawn, a line whose value items all give nothing is empty: "Thk:", an
// empty Slice Thickness and "mm" show no bare label and unit.
TEST(annotation_content, a_line_without_values_shows_nothing)
{
    auto view = std::make_shared<fake_view>();
    view->vrs[0x00180050] = L"DS";
    view->vrs[0x00180060] = L"DS";
    view->strings[0x00180060] = L"120";
    const auto context = context_for(view);
    // Helpers that build a free-text item and a tag item for the lines below.
    const auto free_text = [](const wchar_t* t) {
        auto item = annotation_content_text_item_base<wchar_t>::create();
        item->set_text(t);
        return item;
    };
    const auto tag = [](std::uint32_t t) {
        auto item = dicom_content::create();
        item->set_tag(t);
        return item;
    };
    auto thickness = oannotation_item_base_1_0_0_0<wchar_t>::create();
    thickness->add_content(free_text(L"Thk:"));
    thickness->add_content(tag(0x00180050));
    thickness->add_content(free_text(L"mm"));
    auto tension = oannotation_item_base_1_0_0_0<wchar_t>::create();
    tension->add_content(tag(0x00180060));
    tension->add_content(free_text(L"kV"));
    auto label = oannotation_item_base_1_0_0_0<wchar_t>::create();
    label->add_content(free_text(L"Label"));
    // The thickness tag has no string, so the whole line is empty; the tension line has a value
    // and joins its parts with single spaces.
    EXPECT_EQ(thickness->build_text(&context, nullptr), L"");
    EXPECT_EQ(tension->build_text(&context, nullptr), L"120 kV");
    EXPECT_EQ(label->build_text(&context, nullptr), L"Label") << "free text alone stays";
    view->strings[0x00180050] = L"2";
    // Once the value exists, the label and unit come back.
    EXPECT_EQ(thickness->build_text(&context, nullptr), L"Thk: 2 mm");
    // An editor's preview (no context) shows the labels.
    EXPECT_EQ(thickness->build_text(nullptr, nullptr), L"Thk: [0018:0050]  mm");
    // The window line without a window level is empty too.
    auto window = oannotation_item_base_1_0_0_0<wchar_t>::create();
    // Code 2 is the window-level text, per the table in dynamic_texts.
    window->add_content(dynamic_content::create(2));
    view->has_window_level = false;
    EXPECT_EQ(window->build_text(&context, nullptr), L"");
}

TEST(annotation_content, dynamic_texts)
{
    auto view = std::make_shared<fake_view>();
    struct case_t
    {
        std::int32_t code;
        const wchar_t* name;
        const wchar_t* text;
    };
    const case_t cases[] = {
        {0, L"Image Size", L"512 x 256"},
        {1, L"View Size", L"511 x 300"},
        {2, L"Window Level", L"WL: 40 WW: 400"},
        {3, L"Key Image", L""},
        {4, L"Zoom", L"Zoom: 200%"},
        {5, L"Rotation Angle", L"Angle: 90"},
        {6, L"Pixel Value", L"X: 3 px Y: 4 px Value: 12.35"},
        {7, L"Pixel Position", L"X: 5.00 mm Y: 10.00 mm Z: -1.00 mm"},
        {8, L"Invalid Dynamic Type", L""},
    };
    view->pixel.column = 3;
    view->pixel.row = 4;
    view->pixel.value = 12.345;
    // A fractional view size is shown truncated, as "511 x 300".
    const auto context = context_for(view, 511.9, 300.2, 10, 20);
    for (const case_t& c : cases) {
        auto content = dynamic_content::create(c.code);
        // Without a context each code gives its name; code 8 is out of range and gives "Invalid
        // Dynamic Type".
        EXPECT_EQ(content->get_text(nullptr), c.name) << c.code;
        EXPECT_EQ(content->get_text(&context), c.text) << c.code;
    }
    auto wl = dynamic_content::create(2);
    view->width = 255.5;
    // One fractional value makes both values show three decimals.
    EXPECT_EQ(wl->get_text(&context), L"WL: 40.000 WW: 255.500");
    view->width = 256;
    EXPECT_EQ(wl->get_text(&context), L"WL: 40 WW: 256");

    // Whole values read as whole numbers, whatever the width: an 8-bit
    // image's window is no more precise than a CT's.
    view->center = 132;
    view->width = 246;
    EXPECT_EQ(wl->get_text(&context), L"WL: 132 WW: 246");
    view->center = 127.5;
    // A fractional center alone also switches both values to three decimals.
    EXPECT_EQ(wl->get_text(&context), L"WL: 127.500 WW: 246.000");

    view->key_image = true;
    EXPECT_EQ(dynamic_content::create(3)->get_text(&context), L"Key Image");

    auto pixel = dynamic_content::create(6);
    // The point's x equals the view width, so it lies outside the view and the pixel text is
    // empty.
    const auto outside = context_for(view, 511.9, 300.2, 511.9, 20);
    EXPECT_EQ(pixel->get_text(&outside), L"");
    // A colour pixel shows the slice and the three channels; green and blue keep their default 0.
    view->pixel.grey = false;
    view->pixel.slice = 2;
    view->pixel.red = 255;
    EXPECT_EQ(pixel->get_text(&context), L"X: 3 px Y: 4 px Z: 2 px R: 255 G: 0 B: 0");
}

TEST(annotation_content, zoom_uses_a_whole_frame_region)
{
    auto view = std::make_shared<fake_view>();
    const auto context = context_for(view, 512, 256);
    auto zoom = dynamic_content::create(4);
    // The region's bounds 0,0 to 511,255 span the whole 512 x 256 frame, so zoom is taken from it.
    annotation_frame_region region{1, 0, 0, 511, 255, 3, 3, -0.05};
    view->regions = {region};
    EXPECT_EQ(zoom->get_text(&context), L"Zoom: 10%"); // 0.05 / 0.5 * 100
    view->regions[0].max_x = 100; // not the whole frame
    // A region that does not span the frame is ignored, and zoom comes from the camera again.
    EXPECT_EQ(zoom->get_text(&context), L"Zoom: 200%");
    view->orthographic = false;
    // With a non-orthographic camera and no usable region, zoom gives nothing.
    EXPECT_EQ(zoom->get_text(&context), L"");
}

TEST(annotation_content, database_fields)
{
    auto view = std::make_shared<fake_view>();
    const auto context = context_for(view);
    // Known codes give a "DATABASE ..." label with no context.
    EXPECT_EQ(database_content::create(1901)->get_text(nullptr), L"DATABASE Study UID");
    // Unknown codes label themselves "Invalid Database Type" and draw as empty text.
    EXPECT_EQ(database_content::create(1700)->get_text(nullptr), L"Invalid Database Type");
    EXPECT_EQ(database_content::create(1700)->get_text(&context), L"");
    EXPECT_EQ(database_content::create(2006)->get_text(nullptr), L"Invalid Database Type");
    // With no patient record set in the view, a patient field is empty.
    EXPECT_EQ(database_content::create(1802)->get_text(&context), L""); // no patient record

    view->patient = patient_base::create();
    view->patient->header().id = L"P1";
    view->patient->name_alphabetic = L"Doe^Jane";
    view->patient->name_ideographic = L"\u5c71\u7530";
    view->patient->study_count = 3;
    view->study = study_base::create();
    view->study->header().id = L"1.2.3";
    view->study->institution = L"Clinic";
    view->series = series_base::create();
    view->series->station_name = L"ST1";
    view->series->image_count = 12;
    const std::pair<std::int32_t, const wchar_t*> cases[] = {
        {1801, L"P1"}, {1805, L"Doe Jane = \u5c71\u7530"}, {1810, L"3"}, {1807, L""}, {1901, L"1.2.3"},
        {1917, L"Clinic"}, {2014, L"ST1"}, {2010, L"12"}, {1914, L""},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(database_content::create(code)->get_text(&context), text) << code;
}

// The patient's full name follows the one person-name display rule: an
// empty alphabetic group still leads with " = ", trailing and inner empty
// components vanish.
TEST(annotation_content, patient_full_name_display)
{
    struct name_case
    {
        const wchar_t* alphabetic;
        const wchar_t* ideographic;
        const wchar_t* phonetic;
        const wchar_t* expected;
    };
    constexpr name_case cases[] = {
        {L"Doe^Jane", L"", L"", L"Doe Jane"},
        {L"", L"\u5c71\u7530^\u592a\u90ce", L"", L" = \u5c71\u7530 \u592a\u90ce"},
        {L"", L"", L"yamada", L" = yamada"},
        {L"Yamada^Taro", L"", L"\u3084\u307e\u3060", L"Yamada Taro = \u3084\u307e\u3060"},
        {L"Doe^^^Dr^", L"\u5c71\u7530", L"yamada", L"Doe Dr = \u5c71\u7530 = yamada"},
        {L"", L"", L"", L""},
    };
    auto view = std::make_shared<fake_view>();
    const auto context = context_for(view);
    view->patient = patient_base::create();
    for (const auto& c : cases) {
        view->patient->name_alphabetic = c.alphabetic;
        view->patient->name_ideographic = c.ideographic;
        view->patient->name_phonetic = c.phonetic;
        // The expected text is converted to UTF-8 so a failing case prints readably.
        EXPECT_EQ(database_content::create(1805)->get_text(&context), c.expected) << to_utf8(c.expected);
    }
}

TEST(annotation_content, clones_compare_equal)
{
    auto text = annotation_content_text_item_base<wchar_t>::create();
    text->set_text(L"x");
    EXPECT_TRUE(text->clone()->equals(*text));
    // Equality needs the same kind and the same code, so items of different kinds with one code
    // differ.
    EXPECT_FALSE(dynamic_content::create(1)->equals(*dynamic_content::create(2)));
    EXPECT_FALSE(dynamic_content::create(1)->equals(*database_content::create(1)));
    EXPECT_TRUE(database_content::create(1901)->clone()->equals(*database_content::create(1901)));
    // The narrow-character instantiation gives the same names as the wide one.
    EXPECT_EQ(annotation_content_dynamic_text_item_base<char>::create(0)->get_text(nullptr), "Image Size");
}

} // namespace

namespace {

// What an editor shows for each kind, and which kind the user types.
TEST(annotation_content, labels_and_free_text_by_kind)
{
    auto text = annotation_content_text_item_base<wchar_t>::create();
    text->set_text(L"Name:");
    auto tag = dicom_content::create();
    tag->set_tag(0x00180050);
    tag->set_description(L"Slice Thickness");
    struct label_case
    {
        std::shared_ptr<annotation_content_item_base<wchar_t>> content;
        const wchar_t* label;
        bool free_text;
    };
    const label_case cases[] = {
        {text, L"Name:", true},
        {tag, L"[0018:0050] Slice Thickness", false},
        {dynamic_content::create(4), L"Zoom", false},
        {database_content::create(1907), L"DATABASE Study ID", false},
        {create_annotation_content<wchar_t>(0), L"", true},
    };
    for (const label_case& k : cases) {
        // Calls go through a base reference, so the checks exercise the overrides of each kind.
        const annotation_content_item_base<wchar_t>& base = *k.content;
        EXPECT_EQ(base.get_label(), k.label) << base.get_kind();
        EXPECT_EQ(base.is_free_text(), k.free_text) << base.get_kind();
    }
    // A text item's label follows its text; the others keep theirs.
    text->set_text(L"");
    // Clearing the text clears the label too.
    EXPECT_EQ(text->get_label(), L"");
}

} // namespace
