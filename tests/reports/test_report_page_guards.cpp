// What a report page may read and what of it is saved: the allowed folders
// change only as the next page starts to load (a page still loading never
// reads the next report's folder); a page reads regular files only (a FIFO
// in its folder neither holds its load nor the program's end); the texts
// read back go into "data.xml" as XML 1.0 can hold them, and files written
// before with character references to controls still load.

#include "db/xml/xml_pdoc.h"
#include "platform/web/web_view.h"
#include "report_test_support.h"
#include "reports/ohtlm_helper.h"
#include "reports/report_files.h"
#include "reports/report_page_values.h"
#include "support/message_pump.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemi::report_testing {
namespace {

namespace fs = std::filesystem;

void write_guard_page(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// The code points of a text, for failure messages.
std::string guard_code_points(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out += (out.empty() ? "" : " ") + std::to_string(static_cast<unsigned>(c));
    return out;
}

TEST(report_page_guards, data_file_text_keeps_only_what_xml_can_hold)
{
    const struct
    {
        std::wstring text, kept;
    } cases[] = {
        {L"plain text", L"plain text"},
        {L"tab\tline\nreturn\r", L"tab\tline\nreturn\r"},
        {std::wstring(L"a\x01" L"b"), L"ab"},
        {std::wstring(L"nul\0here", 8), L"nulhere"},
        {L"line\x0B" L"break\x0C" L"page", L"line break page"},
        {L"\x1F\x08\x1B", L""},
        {L"\x7F\x85\xA0", L"\x7F\x85\xA0"},
        {std::wstring(1, wchar_t(0xD83D)) + L"x", L"x"},
        {std::wstring(1, wchar_t(0xFFFE)) + wchar_t(0xFFFF) + wchar_t(0xFFFD), std::wstring(1, wchar_t(0xFFFD))},
        {std::wstring(1, wchar_t(0x1F600)), std::wstring(1, wchar_t(0x1F600))},
        {std::wstring(1, wchar_t(0x110000)), L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data_file_text(c.text), c.kept) << guard_code_points(c.text);
}

// A shown view and a page helper over a report fixture; pages are written
// by the tests into folders of their own.
struct guarded_page_fixture : report_fixture
{
    guarded_page_fixture()
    {
        view.set_geometry(0, 0, 800, 600);
        view.show(true);
    }
    // A new folder of the test's own.
    fs::path made_folder(const char* name)
    {
        const fs::path made = folder.path() / name;
        fs::create_directories(made);
        return made;
    }
    std::wstring in_page(const std::wstring& expression)
    {
        std::wstring json;
        EXPECT_TRUE(view.run_script(L"JSON.stringify(" + expression + L")", platform::web_view::world::page, json))
            << expression;
        return json;
    }

    platform::web_view view;
    ohtlm_helper helper;
};

TEST(report_page_guards, control_characters_read_back_are_saved_as_xml_allows_and_old_files_still_load)
{
    guarded_page_fixture f;
    const fs::path pages = f.made_folder("pages");
    const fs::path report = f.made_folder("report");
    write_guard_page(pages / "page.html", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                                    "<textarea id=\"OSELT_FINDINGS\"></textarea>"
                                    "<input type=\"text\" id=\"OSELT_NOTE\"></body></html>");
    f.view.set_allowed_folders({pages.wstring(), report.wstring()});
    ASSERT_TRUE(f.view.load_file((pages / "page.html").wstring()));
    f.helper.attach(&f.view);

    // Text pasted from elsewhere: a vertical tab and a start-of-heading
    // among what XML keeps (tab and line feed).
    f.in_page(L"(document.getElementById('OSELT_FINDINGS').value = 'line\\u000Bbreak\\u0001 tab\\tend\\nnext')");
    f.in_page(L"(document.getElementById('OSELT_NOTE').value = '\\u0002\\u001F')");
    const auto data = f.helper.read_back(f.app, report.wstring());
    ASSERT_TRUE(data);
    const auto values = data->get_dictionary(L"Data");
    ASSERT_TRUE(values);
    EXPECT_EQ(values->get_string(L"OSELT_FINDINGS"), L"line break tab\tend\nnext");
    EXPECT_EQ(values->get_string(L"OSELT_NOTE"), L"");

    // Saved, another XML reader (which refuses references to controls)
    // reads it.
    const fs::path saved = report / data_file_name;
    ASSERT_TRUE(save_document_in_place(*data, saved.wstring()));
    const std::string read = test::run_command(
        "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
        "k = [e.text for e in r]; d = list(r)[k.index('Data') + 1]; i = list(d); "
        "print(repr(dict((a.text, b.text or '') for a, b in zip(i[0::2], i[1::2]))))\" '" +
        saved.string() + "' 2>&1");
    EXPECT_EQ(read, "{'OSELT_FINDINGS': 'line break tab\\tend\\nnext', 'OSELT_NOTE': ''}");
    const std::string file = test::run_command("cat '" + saved.string() + "'");
    EXPECT_EQ(file.find("&#"), std::string::npos) << file;

    // A file saved before, holding the references as they were written,
    // still loads with its characters; read back from the page again they
    // are saved as XML allows.
    write_guard_page(report / "old.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
                                   "<key>Data</key><dict><key>OSELT_FINDINGS</key><string>old&#01;text&#11;"
                                   "</string></dict>\n<key>Images</key><dict></dict>\n</root>\n");
    const auto old = load_document(f.app, (report / "old.xml").wstring());
    ASSERT_TRUE(old);
    const auto old_values = old->get_dictionary(L"Data");
    ASSERT_TRUE(old_values);
    EXPECT_EQ(old_values->get_string(L"OSELT_FINDINGS"), std::wstring(L"old\x01text\x0B"));
    f.helper.fill(old, report.wstring(), f.patient, f.study, nullptr, f.stored_report(L"R1"));
    const auto again = f.helper.read_back(f.app, report.wstring());
    ASSERT_TRUE(again && again->get_dictionary(L"Data"));
    EXPECT_EQ(again->get_dictionary(L"Data")->get_string(L"OSELT_FINDINGS"), L"oldtext ");
}

// A folder holding a page that refers to FIFOs (as a picture, a style sheet,
// a frame and through a link), beside a regular picture.
struct guard_fifo_pages
{
    explicit guard_fifo_pages(const fs::path& folder) : folder(folder)
    {
        fs::create_directories(folder);
        fs::copy_file(fixtures_folder() / "pages" / "picture.png", folder / "picture.png");
        for (const char* name : {"pipe.png", "pipe.css", "pipe.html"})
            EXPECT_EQ(::mkfifo((folder / name).c_str(), 0600), 0) << name;
        fs::create_symlink(folder / "pipe.png", folder / "linked.png");
        write_guard_page(page(), "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                           "<link rel=\"stylesheet\" href=\"pipe.css\"></head><body>"
                           "<img id=\"regular\" src=\"picture.png\"><img id=\"fifo\" src=\"pipe.png\">"
                           "<img id=\"linked\" src=\"linked.png\"><iframe src=\"pipe.html\"></iframe>"
                           "</body></html>");
    }
    fs::path page() const { return folder / "page.html"; }
    fs::path folder;
};

TEST(report_page_guards, a_page_reads_regular_files_only_and_a_fifo_holds_no_load)
{
    guarded_page_fixture f;
    const guard_fifo_pages pages(f.folder.path() / "pages");
    f.view.set_allowed_folders({pages.folder.wstring()});

    // The page loads to its end, its regular picture shown, the FIFOs not.
    ASSERT_TRUE(f.view.load_file(pages.page().wstring()));
    EXPECT_TRUE(vemi::testing::pump_until(
        [&] { return f.in_page(L"document.getElementById('regular').naturalWidth") != L"0"; }));
    EXPECT_EQ(f.in_page(L"document.getElementById('fifo').naturalWidth"), L"0");
    EXPECT_EQ(f.in_page(L"document.getElementById('linked').naturalWidth"), L"0");

    // A FIFO as the page itself: the load ends, not finished; a later page
    // loads as ever.
    EXPECT_FALSE(f.view.load_file((pages.folder / "pipe.html").wstring()));
    EXPECT_TRUE(f.view.load_file(pages.page().wstring()));
    bool ended = false, finished = true;
    ASSERT_TRUE(f.view.navigate((pages.folder / "pipe.png").wstring()));
    f.view.set_load_finished_handler([&, asked = f.view.last_navigation()](bool ok, std::uint64_t n) {
        if (n != asked)
            return;
        ended = true;
        finished = ok;
    });
    EXPECT_TRUE(vemi::testing::pump_until([&] { return ended; }));
    EXPECT_FALSE(finished);
    // The view (and, at the program's end, the engine) goes without waiting
    // for a FIFO: this program ends.
}

// Watches a file for being opened (inotify).
struct guard_open_watch
{
    explicit guard_open_watch(const fs::path& file)
    {
        descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(descriptor, 0);
        EXPECT_GE(::inotify_add_watch(descriptor, file.c_str(), IN_OPEN | IN_ACCESS), 0);
    }
    ~guard_open_watch()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    bool opened() const
    {
        alignas(inotify_event) char events[4096];
        return ::read(descriptor, events, sizeof events) > 0;
    }
    int descriptor = -1;
};

TEST(report_page_guards, the_allowed_folders_change_as_the_next_page_starts_to_load)
{
    guarded_page_fixture f;
    const fs::path first = f.made_folder("first");
    const fs::path next = f.made_folder("next");
    fs::copy_file(fixtures_folder() / "pages" / "picture.png", next / "secret.png");
    fs::copy_file(fixtures_folder() / "pages" / "picture.png", first / "own.png");
    // The first page, while it loads, asks for its own picture and for the
    // next page's folder's.
    write_guard_page(first / "page.html", "<!DOCTYPE html><html><body><img id=\"own\" src=\"own.png\">"
                                    "<script>const until = Date.now() + 1500; while (Date.now() < until) {}</script>"
                                    "<img id=\"next\" src=\"../next/secret.png\"></body></html>");
    write_guard_page(next / "page.html", "<!DOCTYPE html><html><body><p>next</p></body></html>");
    const std::wstring secret = (next / "secret.png").wstring();
    const guard_open_watch watch(next / "secret.png");

    std::vector<std::pair<std::uint64_t, bool>> ends;
    f.view.set_load_finished_handler([&](bool ok, std::uint64_t n) { ends.emplace_back(n, ok); });
    ASSERT_TRUE(f.view.navigate((first / "page.html").wstring(), {first.wstring()}));
    const std::uint64_t first_load = f.view.last_navigation();
    EXPECT_TRUE(f.view.is_allowed((first / "own.png").wstring()));
    // Asked while the first page loads: it waits, and so do its folders.
    ASSERT_FALSE(f.view.navigate((first / "page.html").wstring(), {next.wstring()}));
    ASSERT_TRUE(f.view.navigate((next / "page.html").wstring(), {next.wstring()}));
    const std::uint64_t next_load = f.view.last_navigation();
    EXPECT_TRUE(f.view.is_allowed((first / "own.png").wstring()));
    EXPECT_FALSE(f.view.is_allowed(secret));

    ASSERT_TRUE(vemi::testing::pump_until([&] { return ends.size() == 2; }, std::chrono::seconds(30)));
    EXPECT_EQ(ends, (std::vector<std::pair<std::uint64_t, bool>>{{first_load, true}, {next_load, true}}));
    EXPECT_EQ(f.in_page(L"document.body.textContent"), L"\"next\"");
    // The first page never read the next folder's file; the next page's
    // folders are the view's now.
    EXPECT_FALSE(watch.opened());
    EXPECT_TRUE(f.view.is_allowed(secret));
    EXPECT_FALSE(f.view.is_allowed((first / "own.png").wstring()));
}

} // namespace
} // namespace vemi::report_testing
