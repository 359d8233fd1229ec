// The binding of report pages: what element ids and BODY attributes mean,
// and the fill and read back of a fixture page in the embedded web view.

#include "core/text/text_utils.h"
#include "db/xml/xml_pdoc.h"
#include "platform/web/web_view.h"
#include "report_test_support.h"
#include "reports/ohtlm_helper.h"
#include "reports/report_page_values.h"
#include "reports/script_json.h"
#include "support/message_pump.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace vemi::report_testing {
namespace {

namespace fs = std::filesystem;

TEST(report_page_values, ids_tokens_suffixes_and_ages)
{
    EXPECT_TRUE(is_bound_id(L"xOSDBP_NAME"));
    EXPECT_TRUE(is_bound_id(L"OSELT_1"));
    EXPECT_FALSE(is_bound_id(L"osdbp_name"));
    EXPECT_EQ(split_tokens(L"|OSDBP_NAME||OSDBP_ID|"), (std::vector<std::wstring>{L"OSDBP_NAME", L"OSDBP_ID"}));

    const std::pair<const wchar_t*, const wchar_t*> suffixes[] = {
        {L"NAME_2", L"NAME"}, {L"NAME", L"NAME"}, {L"_2", L"_2"}, {L"DESC_-1", L"DESC"}, {L"A_B", L"A_B"},
        {L"A_", L"A_"}};
    for (const auto& [code, stripped] : suffixes)
        EXPECT_EQ(strip_index_suffix(code), stripped) << code;

    const std::pair<const wchar_t*, const wchar_t*> ages[] = {
        {L"045Y", L"45Y"}, {L"003M", L"3M"}, {L"", L""}, {L"45Y", L""}, {L"0450Y", L""}, {L"ABCW", L"0W"}};
    for (const auto& [age, shown] : ages)
        EXPECT_EQ(format_age(age), shown) << age;

    page_records records;
    records.report = db::report_base::create();
    records.report->creator_name() = L"Dr A";
    records.patient = db::patient_base::create();
    records.patient->header().id = L"P1";
    records.patient->name_alphabetic = L"Doe^Jane";
    records.study = db::study_base::create();
    records.study->description = L"CT head";
    EXPECT_EQ(element_value(L"OSDBP_NAME|OSDBP_ID", records), L"Doe JaneP1");
    EXPECT_EQ(element_value(L"OSDBST_DESC_1", records), L"CT head");
    EXPECT_EQ(element_value(L"OSDBST_DESC_2", records), L"CT head");
    EXPECT_EQ(element_value(L"OSDBR_RDOC", records), L"Dr A");
    EXPECT_EQ(element_value(L"OSDBR_RDOC_1", records), L"");
    EXPECT_EQ(element_value(L"xOSDBP_NAME", records), L"");
    EXPECT_EQ(element_value(L"OSDBSR_DESC", records), L""); // no series
    EXPECT_EQ(element_value(L"OSDBP_BDA", records), L"");   // no valid date
}

TEST(report_page_values, picture_settings_from_the_body_attributes)
{
    picture_size_sources sources;
    sources.image_width = 512;
    sources.image_height = 400;
    sources.view_width = 700;
    sources.view_height = 600;
    sources.slot_width = 120;
    sources.slot_height = 90;
    const struct
    {
        const wchar_t* attribute;
        int width;
        int height;
    } sizes[] = {{L"", 256, 256},         {L"300", 300, 300},      {L"300PX|200px", 300, 200},
                 {L"original", 512, 512}, {L"ORIGINAL|original", 512, 400},
                 {L"VIEW|AUTO", 700, 90}, {L"AUTO", 120, 120},     {L"10|99999", 32, 8192},
                 {L"a|b|c", 256, 256},    {L"PX", 256, 256},       {L"12.5", 256, 256},
                 {L"|400|", 400, 400}};
    for (const auto& s : sizes) {
        const auto size = picture_size_of(s.attribute, sources);
        EXPECT_EQ(size.width, s.width) << s.attribute;
        EXPECT_EQ(size.height, s.height) << s.attribute;
    }
    // Sizes not known: ORIGINAL ends at the lower clamp, VIEW and AUTO keep
    // the default.
    const auto unknown = picture_size_of(L"ORIGINAL|VIEW", picture_size_sources());
    EXPECT_EQ(unknown.width, 32);
    EXPECT_EQ(unknown.height, 256);

    const struct
    {
        const wchar_t* attribute;
        int first;
        int second;
    } fonts[] = {{L"", 0, 0}, {L"12", 12, 12}, {L"0|100", 1, 72}, {L"auto|9", 0, 9}, {L"x|9", 0, 9}, {L"1|2|3", 0, 0}};
    for (const auto& f : fonts) {
        const auto sizes_of = picture_font_sizes_of(f.attribute);
        EXPECT_EQ(sizes_of.first, f.first) << f.attribute;
        EXPECT_EQ(sizes_of.second, f.second) << f.attribute;
    }
    EXPECT_EQ(automatic_font_size(12, 256, 512), 6);
    EXPECT_EQ(automatic_font_size(12, 256, -1), 12);

    const picture_flags shown{true, false, true};
    EXPECT_EQ(picture_flags_of(L"", shown), picture_flags());
    EXPECT_EQ(picture_flags_of(L"auto", shown), shown);
    EXPECT_EQ(picture_flags_of(L"||", shown), shown);
    EXPECT_EQ(picture_flags_of(L"rulers|other|ANNOTATIONS", shown), (picture_flags{true, false, true}));
    EXPECT_EQ(picture_flags_of(L"AUTO|DICOM", shown), (picture_flags{false, true, false}));
    EXPECT_TRUE(is_snapshot(L""));
    EXPECT_TRUE(is_snapshot(L"snapshot"));
    EXPECT_FALSE(is_snapshot(L"RENDER"));
}

TEST(report_page_values, script_values_round_trip)
{
    script_value v;
    ASSERT_TRUE(parse_script_value(L"[\"a\\\"b\\u00e9\\ud83d\\ude00\", -1, true, false, null, [2.5]]", v));
    ASSERT_EQ(v.items.size(), 6u);
    EXPECT_EQ(v.items[0].text, L"a\"b\u00e9\U0001F600");
    EXPECT_EQ(v.items[1].as_int(), -1);
    EXPECT_TRUE(v.items[2].flag);
    EXPECT_FALSE(v.items[3].flag);
    EXPECT_TRUE(v.items[4].is_null());
    EXPECT_EQ(v.items[5].items[0].number, 2.5);
    EXPECT_FALSE(parse_script_value(L"[1,", v));
    EXPECT_FALSE(parse_script_value(L"\"open", v));
    EXPECT_EQ(json_string(L"a\"\\\n\x01"), L"\"a\\\"\\\\\\n\\u0001\"");
}

// A page's text may hold half a surrogate pair (a script put it there, or
// text pasted so); JSON.stringify writes the half as an escape of its own,
// before whatever follows, a control character's escape too.  Each half
// reads as U+FFFD, a whole pair as its character, and the rest of the answer
// as it stands.
TEST(report_page_values, half_a_surrogate_pair_reads_as_the_replacement_character)
{
    const struct
    {
        const char* what;
        const wchar_t* json_text;
        const wchar_t* text;
    } cases[] = {
        {"high half before a control character", LR"("Lone \ud83d\u0001 typed")", L"Lone \xFFFD\x01 typed"},
        {"high half before a newline", LR"("Lone \ud83d\n typed")", L"Lone \xFFFD\n typed"},
        {"high half before a high half", LR"("a\ud83d\ud83d\ude00b")", L"a\xFFFD\U0001F600b"},
        {"low half alone", LR"("a\ude00 b")", L"a\xFFFD b"},
        {"low half before a high half", LR"("a\ude00\ud83d")", L"a\xFFFD\xFFFD"},
        {"high half at the end", LR"("end \ud83d")", L"end \xFFFD"},
        {"a pair", LR"("a\ud83d\ude00b")", L"a\U0001F600b"},
        {"a pair in capitals", LR"("\uD83D\uDE00")", L"\U0001F600"},
        {"a half as a character", L"\"a\xD83D b\"", L"a\xFFFD b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // As read back: in the answer's list, with entries after it.
        const std::wstring answer =
            L"[[\"OSELT_FINDINGS\",0," + std::wstring(c.json_text) + L"],[\"OSELT_AFTER\",0,\"after \\u00e9\"]]";
        script_value v;
        ASSERT_TRUE(parse_script_value(answer, v));
        ASSERT_EQ(v.items.size(), 2u);
        ASSERT_EQ(v.items[0].items.size(), 3u);
        EXPECT_EQ(v.items[0].items[0].text, L"OSELT_FINDINGS");
        EXPECT_EQ(v.items[0].items[2].text, c.text);
        ASSERT_EQ(v.items[1].items.size(), 3u);
        EXPECT_EQ(v.items[1].items[2].text, L"after \u00e9");
        // Written again, it reads back to itself.
        script_value again;
        ASSERT_TRUE(parse_script_value(json_string(v.items[0].items[2].text), again));
        EXPECT_EQ(again.text, c.text);
    }
    // An escape that is no escape stays refused, after a half too.
    script_value v;
    EXPECT_FALSE(parse_script_value(LR"("\ud83d\uzzzz")", v));
    EXPECT_FALSE(parse_script_value(LR"("\ud83d\u12")", v));
}

TEST(report_page_values, numbers_a_page_answers_become_ints_only_within_range)
{
    struct row
    {
        const wchar_t* json;
        int expected; // with -7 as the fallback
    };
    const row rows[] = {
        {L"3", 3},
        {L"-1.9", -1},
        {L"2147483647.5", 2147483647},
        {L"-2147483648", -2147483647 - 1},
        {L"2147483648", -7},
        {L"-5e35", -7},
        {L"5e35", -7},
        {L"1e400", -7},
        {L"\"12\"", -7},
        {L"null", -7},
        {L"[1]", -7},
    };
    for (const row& r : rows) {
        script_value v;
        if (!parse_script_value(r.json, v))
            continue; // a number the reader refuses never reaches as_int
        EXPECT_EQ(v.as_int(-7), r.expected) << r.json;
    }
}

// The fixture page in a shown web view, with a report of the fixture's
// patient and study.
struct page_fixture : report_fixture
{
    page_fixture()
    {
        view.set_geometry(0, 0, 800, 700);
        view.show(true);
        // The fixture pages, and the pictures the tests make in their folder.
        view.set_allowed_folders({(fixtures_folder() / "pages").wstring(), folder.path().wstring()});
        study->get_record()->description = L"CT head";
        study->get_record()->patient_age = L"045Y";
        report->creator_name() = L"Dr A";
        report->verifier_name() = L"Dr V";
    }
    bool load() { return view.load_file((fixtures_folder() / "pages" / "binding.html").wstring()); }
    std::wstring text(const std::wstring& id)
    {
        std::wstring value;
        EXPECT_TRUE(helper.get_element_text(id, value)) << id;
        return value;
    }
    // Runs a statement in the page's own world, as the user's typing or the
    // page's script would change it.
    std::wstring in_page(const std::wstring& expression)
    {
        std::wstring json;
        EXPECT_TRUE(view.run_script(L"JSON.stringify(" + expression + L")", platform::web_view::world::page, json));
        return json;
    }

    platform::web_view view;
    ohtlm_helper helper;
    std::shared_ptr<db::report_base> report = stored_report(L"R1");
};

TEST(report_page, a_detached_helper_does_nothing)
{
    ohtlm_helper helper;
    EXPECT_TRUE(helper.list_elements()->empty());
    EXPECT_EQ(helper.read_back(nullptr, L"/tmp"), nullptr);
    EXPECT_EQ(helper.element_id_at_point(1, 1), L"");
    EXPECT_EQ(helper.get_image_size(), L"");
    int w = 0, h = 0;
    EXPECT_FALSE(helper.get_empty_image_size(w, h));
    EXPECT_FALSE(helper.fill_empty_image(L"/x.png"));
    EXPECT_FALSE(helper.call_on_load());
}

TEST(report_page, the_fixture_page_fills_reads_back_and_fills_again)
{
    page_fixture f;
    ASSERT_TRUE(f.load());
    f.helper.attach(&f.view);

    const auto elements = f.helper.list_elements();
    std::vector<std::pair<std::wstring, int>> listed;
    for (const auto& e : *elements)
        listed.emplace_back(e->id, e->kind);
    EXPECT_EQ(listed, (std::vector<std::pair<std::wstring, int>>{
                          {L"OSDBP_NAME|OSDBP_ID", 0}, {L"OSDBST_DESC_1", 0}, {L"OSDBST_DESC_2", 0},
                          {L"OSDBST_AGE", 0}, {L"OSDBR_RDOC_1", 0}, {L"OSDBR_RDOC|OSDBP_ID", 0}, {L"OSDBR_VDOC", 0},
                          {L"OSDBP_NAME|OSDBR_RDOC", 0}, {L"xOSDBP_NAME", 0}, {L"OSELT_COMMENT", 0},
                          {L"OSELT_FINDINGS", 0}, {L"OSELT_CHECK", 1}, {L"OSELT_CHOICE", 3}, {L"OSELT_HIDDEN", 0},
                          {L"OSELT_IMG_1", 4}, {L"OSELT_IMG_2", 4}}));
    EXPECT_EQ(f.helper.list_editable_images()->size(), 2u);

    // The first fill: database values only.
    f.helper.fill(nullptr, L"", f.patient, f.study, nullptr, f.report);
    EXPECT_EQ(f.text(L"OSDBP_NAME|OSDBP_ID"), L"Doe JaneP1");
    EXPECT_EQ(f.text(L"OSDBST_DESC_1"), L"CT head");
    EXPECT_EQ(f.text(L"OSDBST_DESC_2"), L"CT head");
    EXPECT_EQ(f.text(L"OSDBST_AGE"), L"45Y");
    EXPECT_EQ(f.text(L"OSDBR_RDOC_1"), L"");
    EXPECT_EQ(f.text(L"OSDBR_RDOC|OSDBP_ID"), L"Dr AP1");
    EXPECT_EQ(f.text(L"xOSDBP_NAME"), L"");
    EXPECT_EQ(f.text(L"OSELT_COMMENT"), L"");
    std::wstring hidden;
    EXPECT_FALSE(f.helper.get_element_text(L"OSELT_HIDDEN", hidden));
    // The page's function ran after every value was in place.
    EXPECT_EQ(f.in_page(L"seen"), L"\"Doe JaneP1/\"");

    // The user types, ticks and picks; a picture fills the empty slot.
    const fs::path folder = f.folder.path() / "report #1 folder";
    fs::create_directories(folder / "images");
    fs::copy_file(fixtures_folder() / "pages" / "picture.png", folder / "images" / "picture 1#.png");
    f.in_page(L"(document.getElementById('OSELT_FINDINGS').value = 'typed <b>text</b>')");
    f.in_page(L"(document.getElementById('xOSDBP_NAME').textContent = 'inner typed')");
    f.in_page(L"(document.getElementById('OSELT_CHECK').checked = true)");
    f.in_page(L"(document.getElementById('OSELT_CHOICE').selectedIndex = -1)");
    int width = 0, height = 0;
    ASSERT_TRUE(f.helper.get_empty_image_size(width, height));
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 90);
    const std::wstring picture = (folder / "images" / "picture 1#.png").wstring();
    EXPECT_TRUE(f.helper.fill_empty_image(picture));
    std::wstring source;
    ASSERT_TRUE(f.helper.get_image_source(L"OSELT_IMG_1", source));
    EXPECT_EQ(source, picture);
    EXPECT_FALSE(f.helper.get_empty_image_size(width, height));
    // The picture loads from its file URL.
    EXPECT_TRUE(vemi::testing::pump_until(
        [&] { return f.in_page(L"document.getElementById('OSELT_IMG_1').naturalWidth") == L"120"; }));

    const auto data = f.helper.read_back(f.app, folder.wstring());
    ASSERT_TRUE(data);
    const auto values = data->get_dictionary(L"Data");
    const auto images = data->get_dictionary(L"Images");
    ASSERT_TRUE(values && images);
    EXPECT_EQ(values->get_string(L"OSELT_FINDINGS"), L"typed <b>text</b>");
    EXPECT_EQ(values->get_string(L"xOSDBP_NAME"), L"inner typed");
    EXPECT_EQ(values->get_string(L"OSDBP_NAME|OSDBR_RDOC"), L"Doe JaneDr A");
    EXPECT_FALSE(values->has_key(L"OSDBR_RDOC|OSDBP_ID"));
    EXPECT_FALSE(values->has_key(L"OSDBR_VDOC"));
    EXPECT_EQ(values->get_integer(L"OSELT_CHECK"), 1);
    EXPECT_EQ(values->get_integer(L"OSELT_CHOICE"), -1);
    EXPECT_EQ(images->get_string(L"OSELT_IMG_1"), L"images/picture 1#.png");
    EXPECT_EQ(images->get_string(L"OSELT_IMG_2"), L"template.png");

    // Kept beside the test output, and read by another XML reader.
    const fs::path output = fs::path(VEMI_BINARY_DIR) / "reports_output";
    fs::create_directories(output);
    ASSERT_TRUE(data->save((output / "data.xml").wstring()));
    // The engine draws the changed page a little later: the picture is taken
    // once it had the time to.
    vemi::testing::pump_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(f.view.grab((output / "filled_page.png").wstring()));
    const std::string keys = test::run_command(
        "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
        "k = [e.text for e in r]; d = list(r)[k.index('Data') + 1]; "
        "print(sorted(e.text for e in d if e.tag == 'key'))\" '" +
        (output / "data.xml").string() + "'");
    EXPECT_EQ(keys, "['OSDBP_NAME|OSDBP_ID', 'OSDBP_NAME|OSDBR_RDOC', 'OSDBST_AGE', 'OSDBST_DESC_1', 'OSDBST_DESC_2', "
                    "'OSELT_CHECK', 'OSELT_CHOICE', 'OSELT_COMMENT', 'OSELT_FINDINGS', 'xOSDBP_NAME']");

    // The database changes; the saved page comes back as it was saved, the
    // report texts fresh.
    f.patient->get_record()->name_alphabetic = L"Roe^Rita";
    f.report->creator_name() = L"Dr B";
    values->set_string(L"OSELT_COMMENT", L"<i>plain</i>");
    data->set_dictionary(L"Data", values);
    ASSERT_TRUE(f.load());
    f.helper.attach(&f.view);
    f.helper.fill(data, folder.wstring(), f.patient, f.study, nullptr, f.report);
    EXPECT_EQ(f.text(L"OSDBP_NAME|OSDBP_ID"), L"Doe JaneP1");
    EXPECT_EQ(f.text(L"OSDBR_RDOC|OSDBP_ID"), L"Dr BP1");
    EXPECT_EQ(f.text(L"OSDBP_NAME|OSDBR_RDOC"), L"Doe JaneDr A");
    EXPECT_EQ(f.text(L"OSELT_FINDINGS"), L"typed <b>text</b>");
    EXPECT_EQ(f.in_page(L"document.getElementById('OSELT_COMMENT').innerHTML"), L"\"&lt;i&gt;plain&lt;/i&gt;\"");
    int choice = 0;
    ASSERT_TRUE(f.helper.get_element_choice(L"OSELT_CHECK", choice));
    EXPECT_EQ(choice, 1);
    ASSERT_TRUE(f.helper.get_element_choice(L"OSELT_CHOICE", choice));
    EXPECT_EQ(choice, -1);
    ASSERT_TRUE(f.helper.get_image_source(L"OSELT_IMG_1", source));
    EXPECT_EQ(source, picture);
    EXPECT_EQ(f.in_page(L"seen"), L"\"Doe JaneP1/typed <b>text</b>\"");

    // Printed, the filled page holds the filled texts.
    const fs::path pdf = output / "filled_page.pdf";
    ASSERT_TRUE(f.view.print_pdf(pdf.wstring()));
    const std::string printed = test::run_command("pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(printed.find("Doe JaneP1"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Dr BP1"), std::string::npos) << printed;
}

// A fill leaves the page as its writes in order would: a saved entry over
// the database value, and radio buttons of one group, one id given twice,
// as the last write left them.
TEST(report_page, a_fill_ends_as_its_writes_in_order)
{
    page_fixture f;
    ASSERT_TRUE(f.view.load_file((fixtures_folder() / "pages" / "repeated.html").wstring()));
    f.helper.attach(&f.view);
    auto data = xml::load_pdoc(f.app, L"");
    ASSERT_TRUE(data);
    auto values = data->new_dictionary();
    values->set_string(L"OSDBP_ID", L"saved id");
    values->set_integer(L"OSELT_LEFT", 1);
    values->set_integer(L"OSELT_RIGHT", 1);
    data->set_dictionary(L"Data", values);

    f.helper.fill(data, L"", f.patient, f.study, nullptr, f.report);
    EXPECT_EQ(f.in_page(L"Array.from(document.querySelectorAll('span'), function (e) { return e.textContent; })"),
              L"[\"saved id\",\"second\",\"CT head\"]");
    // Left, right, left: the first left button holds the last check.
    EXPECT_EQ(f.in_page(L"Array.from(document.querySelectorAll('input'), function (e) { return e.checked; })"),
              L"[true,false,false]");
}

TEST(report_page, slots_hit_test_and_body_attributes)
{
    page_fixture f;
    ASSERT_TRUE(f.load());
    f.helper.attach(&f.view);
    EXPECT_EQ(f.helper.get_image_size(), L"AUTO|240PX");
    EXPECT_EQ(f.helper.get_image_flags(), L"RULERS|DICOM");
    EXPECT_EQ(f.helper.get_image_font_size(), L"12");
    EXPECT_EQ(f.helper.get_image_type(), L"");

    script_value box;
    std::wstring json;
    ASSERT_TRUE(f.view.run_script(L"JSON.stringify((function () {"
                                  L" const r = document.getElementById('OSELT_IMG_2').getBoundingClientRect();"
                                  L" return [r.left + r.width / 2, r.top + r.height / 2]; })())",
                                  platform::web_view::world::page, json));
    ASSERT_TRUE(parse_script_value(json, box));
    ASSERT_EQ(box.items.size(), 2u);
    EXPECT_EQ(f.helper.element_id_at_point(box.items[0].number, box.items[1].number), L"OSELT_IMG_2");
    EXPECT_EQ(f.helper.element_id_at_point(1, 1), L"");

    f.helper.clear_images();
    std::wstring source = L"x";
    ASSERT_TRUE(f.helper.get_image_source(L"OSELT_IMG_2", source));
    EXPECT_EQ(source, L"");
    EXPECT_FALSE(f.helper.get_image_source(L"OSELT_COMMENT", source));
    EXPECT_FALSE(f.helper.set_image_source(L"OSELT_COMMENT", L"/a.png"));
    EXPECT_FALSE(f.helper.set_element_text(L"missing", L"x"));
}

// A page whose own script never ends (its load function loops): the first
// call left unanswered marks the page, later ones fail after a bounded wait
// in all, and read back gives nothing (the window then tells the user).
TEST(report_page, a_page_that_never_answers_is_marked_and_gives_nothing)
{
    page_fixture f;
    ASSERT_TRUE(f.view.load_file((fixtures_folder() / "pages" / "busy_loop.html").wstring()));
    f.helper.attach(&f.view);
    EXPECT_TRUE(f.helper.page_answers());
    f.helper.fill(nullptr, L"", f.patient, f.study, nullptr, f.report);
    EXPECT_FALSE(f.helper.page_answers());
    EXPECT_EQ(f.helper.read_back(nullptr, L"/tmp"), nullptr);
    EXPECT_TRUE(f.helper.list_elements()->empty());
    std::wstring json;
    // Past the budget every call fails without waiting.
    for (int call = 0; call < 20; ++call)
        EXPECT_FALSE(f.view.run_script(L"JSON.stringify(1)", platform::web_view::world::helpers, json));
    EXPECT_FALSE(f.helper.page_answers());
}

} // namespace
} // namespace vemi::report_testing

namespace vemi::report_testing {
namespace {

// A template page from a source that tries to read files (the one beside its
// own folder and one of the system) with its script, and to show one as a
// picture: its view allows the template's and the report's folders only, as
// the report window's does.  The script reads nothing, what the page hands
// back holds no secret, and pictures load only from the allowed folders.
TEST(report_page, a_hostile_template_page_reads_no_local_file)
{
    const fs::path hostile =
        fs::path(VEMI_SOURCE_DIR) / "tests" / "fixtures" / "hostile" / "reports" / "template-reads-local-files.html";
    ASSERT_TRUE(fs::exists(hostile)) << hostile;
    page_fixture f;
    const fs::path templates = f.folder.path() / "templates";
    const fs::path template_folder = templates / "T1";
    const fs::path report_folder = f.folder.path() / "report";
    fs::create_directories(template_folder / "read");
    fs::create_directories(report_folder);
    fs::copy_file(hostile, template_folder / "read" / "index.html");
    const std::string secret = "SECRET-7f3a";
    std::ofstream(template_folder / "outside-secret.txt") << secret;
    std::ofstream(templates / "outside-secret.txt") << secret;
    fs::copy_file(fixtures_folder() / "pages" / "picture.png", template_folder / "read" / "inside.png");
    fs::copy_file(fixtures_folder() / "pages" / "picture.png", templates / "outside.png");
    const std::string hostname = test::run_command("cat /etc/hostname");

    f.view.set_allowed_folders({template_folder.wstring(), report_folder.wstring()});
    ASSERT_TRUE(f.view.load_file((template_folder / "read" / "index.html").wstring()));
    f.helper.attach(&f.view);
    f.helper.fill(nullptr, report_folder.wstring(), f.patient, f.study, nullptr, f.report);

    std::wstring findings, note;
    ASSERT_TRUE(f.helper.get_element_text(L"OSELT_FINDINGS", findings));
    ASSERT_TRUE(f.helper.get_element_text(L"OSELT_NOTE", note));
    EXPECT_NE(findings.find(L"refused"), std::wstring::npos) << to_utf8(findings);
    EXPECT_NE(note.find(L"refused"), std::wstring::npos) << to_utf8(note);
    const auto data = f.helper.read_back(f.app, report_folder.wstring());
    ASSERT_TRUE(data);
    const fs::path saved = f.folder.path() / "data.xml";
    ASSERT_TRUE(data->save(saved.wstring()));
    const std::string written = test::run_command("cat '" + saved.string() + "'");
    EXPECT_EQ(written.find(secret), std::string::npos) << written;
    if (!hostname.empty()) {
        EXPECT_EQ(written.find(hostname), std::string::npos) << written;
    }

    // Pictures: one of the template's folder loads, one beside it does not.
    f.in_page(L"(function () { for (const [id, file] of [['in', 'inside.png'], ['out', '../../outside.png']]) {"
              L" const i = document.createElement('img'); i.id = id; i.src = file; document.body.appendChild(i); }"
              L" return true; })()");
    EXPECT_TRUE(vemi::testing::pump_until([&] { return f.in_page(L"document.getElementById('in').naturalWidth") == L"120"; }));
    EXPECT_TRUE(vemi::testing::pump_until([&] { return f.in_page(L"document.getElementById('out').complete") == L"true"; }));
    EXPECT_EQ(f.in_page(L"document.getElementById('out').naturalWidth"), L"0");
}

// The "Images" of a saved report name files of the report's folder only: a
// path that leads out of it, or names no file there, is not shown.
TEST(report_page, a_fill_shows_only_pictures_of_the_report_folder)
{
    page_fixture f;
    ASSERT_TRUE(f.load());
    f.helper.attach(&f.view);
    const fs::path report_folder = f.folder.path() / "report";
    fs::create_directories(report_folder / "images");
    fs::copy_file(fixtures_folder() / "pages" / "picture.png", report_folder / "images" / "own.png");
    fs::copy_file(fixtures_folder() / "pages" / "picture.png", f.folder.path() / "outside.png");
    struct row
    {
        std::wstring stored;
        bool shown;
    };
    const row rows[] = {{L"images/own.png", true},
                        {L"../outside.png", false},
                        {(f.folder.path() / "outside.png").wstring(), false},
                        {L"images/missing.png", false}};
    for (const row& r : rows) {
        ASSERT_TRUE(f.load());
        f.helper.attach(&f.view);
        auto data = xml::load_pdoc(f.app, L"");
        ASSERT_TRUE(data);
        auto images = data->new_dictionary();
        images->set_string(L"OSELT_IMG_1", r.stored);
        data->set_dictionary(L"Images", images);
        f.helper.fill(data, report_folder.wstring(), f.patient, f.study, nullptr, f.report);
        std::wstring source;
        f.helper.get_image_source(L"OSELT_IMG_1", source);
        EXPECT_EQ(source == (report_folder / "images" / "own.png").wstring(), r.shown)
            << to_utf8(r.stored) << " -> " << to_utf8(source);
        EXPECT_EQ(source.find(L"outside"), std::wstring::npos) << to_utf8(r.stored);
    }
}

} // namespace
} // namespace vemi::report_testing
