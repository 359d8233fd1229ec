// The command-file control: its passwords against the command-line cipher
// tool, its folder checks, and command files dropped into a real folder
// while a real folder source answers through a fake database page and area.

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_area.h"
#include "core/managers/node_manager.h"
#include "core/pages/database_page_host.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page.h"
#include "core/pages/page_type_manager.h"
#include "core/pages/page_window.h"
#include "core/runtime/logger.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "db/items/records.h"
#include "dicom/dicom_manager.h"
#include "sources/command_file_host.h"
#include "sources/connection_request_base.h"
#include "sources/control_password.h"
#include "sources/database_session_wnd.h"
#include "sources/folder/folder_connection.h"
#include "sources/folder/folder_node.h"
#include "sources/folder/folder_scan.h"
#include "sources/folder/folder_session_info.h"
#include "sources/xml_control.h"
#include "sources/xml_control_thread.h"

#include "sources/fake_database_page.h"
#include "dicom/recording_logger.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

TEST(control_password, the_setting_deciphers_what_the_cipher_tool_wrote)
{
    // control_password_cipher fills key and iv with text that goes straight to openssl's -K and
    // -iv options, so both must be hex digits of the lengths AES-256-CBC takes.
    std::string key, iv;
    control_password_cipher(key, iv);
    // Three skipped characters, the length, the password and one more, as
    // UTF-16LE padded with zeros to whole blocks.
    const std::string command = "printf 'abc006s3cr3t#' | iconv -f UTF-8 -t UTF-16LE | "
                                "{ cat; head -c 6 /dev/zero; } | openssl enc -aes-256-cbc -nopad -K " +
                                key + " -iv " + iv + " | od -An -tx1 | tr -d ' \\n'";
    // The pipeline turns the plaintext into UTF-16LE, appends six zero bytes, encrypts without
    // padding and prints the result as one unbroken run of lowercase hex digits.
    const std::string hex = run_command(command);
    // Worked size: the 13 characters become 26 bytes in UTF-16LE, and the six zero bytes make 32,
    // which is two 16-byte AES blocks and so 64 hex digits.
    ASSERT_EQ(hex.size(), 64u) << hex;
    // The setting is read as a wide string, hence from_utf8; only the six characters named by the
    // length field may come back, with the skipped prefix, the trailing character and the zero
    // padding all discarded.
    EXPECT_EQ(decode_control_password(from_utf8(hex)), L"s3cr3t");
    // A round trip through encode and decode with characters beyond ASCII checks that both sides
    // agree on the UTF-16 layout.
    EXPECT_EQ(decode_control_password(encode_control_password(L"pässwörd")), L"pässwörd");

    // A valid encoding of a three-character password; its first 30 hex digits fall short of one
    // 32-digit block.
    const std::wstring good = encode_control_password(L"abc");
    struct bad_case
    {
        std::wstring setting;
        const char* why;
    };
    // Every malformed setting must decode to an empty password rather than throw: no text, one
    // character, a partial block, and whole blocks of zeros that decipher to bytes that do not
    // form a password record.
    for (const bad_case& c : {bad_case{L"", "empty"}, bad_case{L"A", "short"},
                              bad_case{good.substr(0, 30), "not whole blocks"},
                              bad_case{std::wstring(64, L'0'), "noise"}})
        EXPECT_EQ(decode_control_password(c.setting), L"") << c.why;
}

TEST(control_password, command_passwords_decipher_with_des_cfb64)
{
    // DES lives in openssl's legacy provider, and naming any provider replaces the default set, so
    // the default provider is listed as well; base64 -w0 keeps the output on one line.
    const std::string b64 = run_command("printf 'l0gin!' | openssl enc -des-cfb -provider legacy -provider default "
                                        "-K 6b65792d38636821 -iv 6b64792c38626820 | base64 -w0"); // the key with odd parity
    ASSERT_FALSE(b64.empty());
    // decrypt_command_password takes the eight-character key text and the base64 ciphertext, and
    // the right key gives back the plaintext.
    EXPECT_EQ(decrypt_command_password(from_utf8(b64), L"key-8ch!"), L"l0gin!");
    // A key one character short and one character long both yield an empty result, so the key must
    // be exactly eight characters.
    EXPECT_EQ(decrypt_command_password(from_utf8(b64), L"key-8ch"), L"");
    EXPECT_EQ(decrypt_command_password(from_utf8(b64), L"key-8ch!!"), L"");
    // Text that is not base64 yields an empty password instead of an error.
    EXPECT_EQ(decrypt_command_password(L"not*base64", L"key-8ch!"), L"");
    EXPECT_EQ(decrypt_command_password(from_utf8(b64), std::wstring(8, L'\x01')), L""); // a weak key
    std::string bytes;
    // decode_base64 reports success and fills the byte string; "aGk=" decodes to the two bytes of
    // "hi".
    EXPECT_TRUE(decode_base64(L"aGk=", bytes));
    EXPECT_EQ(bytes, "hi");
    // Padding before the data characters is rejected.
    EXPECT_FALSE(decode_base64(L"a=Gk", bytes));
}

// ---- the fake windows ----------------------------------------------------------

// A session window that records the logins it is asked for and always
// reports progress; the session counts as open.
class login_session_wnd : public database_session_wnd
{
public:
    using database_session_wnd::database_session_wnd;
    bool needs_session() override { return false; }
    // The integer arguments are read back as pointers to std::wstring, so the caller must pass
    // addresses of wide strings; each call records one "user/password" entry and returns 1.
    int refresh_session(std::intptr_t user, std::intptr_t password, std::intptr_t, std::intptr_t) override
    {
        logins.push_back(*reinterpret_cast<const std::wstring*>(user) + L"/" +
                         *reinterpret_cast<const std::wstring*>(password));
        return 1;
    }
    // Every query answers 0; the login test needs only refresh_session.
    int session_query_b(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t) override
    {
        return 0;
    }
    // One entry per refresh_session call, in call order.
    std::vector<std::wstring> logins;
};

// Stands in for the folder node's area and records what the command-file control asks of it: the
// criteria it adopts, how many patients it shows, the studies it opens and the disconnects, while
// also handing out the session window and owning node that the login path needs.
class command_file_fake_area : public node_area, public command_file_area, public session_window_owner
{
public:
    // Null unless a test sets session_window, as only the login test does.
    std::shared_ptr<database_session_wnd> get_session_window() override { return session_window; }
    std::shared_ptr<node> get_owner() override { return owner_node.lock(); }
    std::shared_ptr<database_session_wnd> session_window;
    // Held weakly, so the area does not keep its node alive, and get_owner returns null once the
    // node is gone.
    std::weak_ptr<node> owner_node;
    // Rebuilds criteria from scratch for each request as "name=value;" in the order for_each
    // visits the parameters; only 32-bit integers and texts print a value, so any other type
    // leaves "name=;".
    void adopt_request_criteria(const connection_request_base& request) override
    {
        ++adopted;
        criteria.clear();
        request.parameters().for_each([&](const std::wstring& name, const auto& value) {
            criteria += name + L"=";
            // The getters report through error, and this fake does not inspect it.
            int error = 0;
            if (value->type() == property_type::int32)
                criteria += std::to_wstring(request.parameters().get_int(name, error, nullptr));
            else if (value->type() == property_type::string)
                criteria += request.parameters().get_string(name, error);
            criteria += L";";
        });
    }
    // Only the count is kept; the ordering test expects 3 for its three matching patients.
    void show_results(const std::vector<std::shared_ptr<db::patient_base>>& patients) override
    {
        shown = patients.size();
    }
    // A null study or patient records "?", so a wrong call shows up in the comparison rather than
    // crashing; protocol_asked joins where, protocol and layout with "|", so "|Two up|" means only
    // the protocol was given.
    void open_study(const std::shared_ptr<db::patient_base>& patient, const std::shared_ptr<db::study_base>& study,
                    const std::wstring& where, const std::wstring& protocol, const std::wstring& layout) override
    {
        opened.push_back(study ? study->header().id : L"?");
        opened_patient = patient ? patient->header().id : L"?";
        protocol_asked = where + L"|" + protocol + L"|" + layout;
    }
    void disconnect() override { ++disconnects; }
    int adopted = 0;
    std::wstring criteria; // name=value; of the last request (texts and integers)
    std::size_t shown = 0;
    std::vector<std::wstring> opened;
    std::wstring opened_patient, protocol_asked;
    int disconnects = 0;
};

// is_busy returns the flag the test sets, show_main_window keeps each Window state in order, and
// close_entities counts its calls and always reports success.
class fake_host : public command_file_host
{
public:
    bool is_busy() override { return busy; }
    void show_main_window(const std::wstring& state) override { states.push_back(state); }
    bool close_entities(int) override
    {
        ++closes;
        return true;
    }
    bool busy = false;
    std::vector<std::wstring> states;
    int closes = 0;
};

// Tasks for the GUI thread wait in a queue that the test runs.
class control_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return manager; }
    std::shared_ptr<node_manager> get_node_manager() const override { return nodes; }
    std::shared_ptr<monitor_config> get_monitor_config() override { return config; }
    int next_unique_id() override { return ++last_id; }
    std::shared_ptr<logger> get_logger() override { return log; }
    // The target is captured weakly, so a queued task does not keep it alive, and the task is
    // given the application through shared_from_this, which needs the application to be owned by a
    // shared_ptr, as SetUp makes it.
    void post_task(application_task_function function, const std::shared_ptr<void>& target, void* data, int argument,
                   int) override
    {
        std::lock_guard guard(lock);
        tasks.push_back([=, this, weak = std::weak_ptr<void>(target)]() mutable {
            auto self = std::static_pointer_cast<application>(shared_from_this());
            function(self, weak, data, argument);
        });
    }
    // Runs the queued tasks until `done` holds or `limit` passed.
    // The limit only ends a hang: every wait names the event it needs.
    bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::minutes(2))
    {
        // Each pass runs at most one task, and does so outside the lock so that a task may post
        // further tasks; done is consulted only when the queue is empty, so queued work always
        // drains first. For example, pump with a done that is always true runs every pending task
        // and then returns, while one that is always false just runs tasks for the whole limit.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::function<void()> task;
            {
                std::lock_guard guard(lock);
                if (!tasks.empty()) {
                    task = std::move(tasks.front());
                    tasks.pop_front();
                }
            }
            if (task)
                task();
            else if (done())
                return true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // After the limit passes, done gets one last check.
        return done();
    }
    localisation_table table{localisation_table::map_type{}};
    std::shared_ptr<dicom_manager> manager;
    std::shared_ptr<node_manager> nodes;
    std::shared_ptr<monitor_config> config;
    std::shared_ptr<recording_logger> log = std::make_shared<recording_logger>();
    // Atomic so increments from any thread do not race; the first id handed out is 1.
    std::atomic<int> last_id{0};
    // Guards tasks, which post_task fills from other threads while pump drains it on the test
    // thread.
    std::mutex lock;
    std::deque<std::function<void()>> tasks;
};

// Builds a command as a flat run of key and value elements under root: the Open exam operation, a
// Maximize window option and a Source Target; extra is spliced in as further root entries just
// before the closing tag.
std::string open_exam(const std::string& target, const std::string& extra = "")
{
    return "<?xml version=\"1.0\"?><root><key>Operation</key><string>Open exam</string>"
           "<key>Options</key><dict><key>Window</key><string>Maximize</string></dict>"
           "<key>Source</key><dict><key>Target</key><string>" +
           target + "</string></dict>" + extra + "</root>";
}

class xml_control_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder per process id keeps parallel runs apart, and removing it first clears anything
        // left by an earlier crash.
        root = fs::temp_directory_path() / ("vemi_control_" + std::to_string(::getpid()));
        fs::remove_all(root);
        commands = root / "commands";
        fs::create_directories(commands);
        // Owner-only permissions, because start_xml_control refuses a group-writable folder, as
        // the unsafe-folder test shows.
        fs::permissions(commands, fs::perms::owner_all, fs::perm_options::replace);
        const std::string make = std::string("/usr/bin/python3 ") + VEMI_SOURCE_DIR +
                                 "/tests/sources/folder/make_transfer_folder.py '" + (root / "images").string() + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);

        // The application gets a dicom manager, a node manager and a one-monitor config whose
        // window shows a page made from the fake database page, so the control can find a database
        // page and select a node on it.
        app = std::make_shared<control_application>();
        app->manager = create_dicom_manager(app);
        app->nodes = std::make_shared<onode_manager>(app);
        auto config = std::make_shared<one_monitor_config>();
        page = std::make_shared<fake_database_page>();
        page_type_ = std::make_shared<database_page_type>(app, page);
        std::shared_ptr<vemi::page> p;
        page_type_->create_page(p, config->screen->window);
        config->screen->window->shown = p;
        app->config = config;

        // A folder connection over the image folder is hung under the root node and put in the
        // tree, which gives the source node that command targets name.
        type = std::make_shared<folder_connection_type>(app);
        node_type_ = std::make_shared<folder_node_type>(app);
        app->nodes->set_node_type(node_type_, 1);
        conn = std::static_pointer_cast<folder_connection>(type->create_connection((root / "images").wstring()));
        conn->set_parent_node(app->nodes->get_root());
        conn->set_in_tree(1);
        source_node = conn->get_node();
        ASSERT_TRUE(source_node);
        // The scan runs synchronously with cancel never set, and its patients become the node's
        // session, so queries are answered from them without a real database.
        folder_scan scanner(app->manager, source_node->get_source_uid());
        std::atomic<bool> cancel{false};
        scan = scanner.run((root / "images").wstring(), cancel);
        source_node->set_session(std::make_shared<folder_session_info>(source_node->get_source_uid(), scan.patients),
                                 0);
        area = std::make_shared<command_file_fake_area>();
        // With this area on the node, every call the control makes lands in the recording fake.
        source_node->set_area(area);
        host = std::make_shared<fake_host>();
    }
    void TearDown() override
    {
        // The control is stopped first so it posts no more tasks, the pump then runs what is
        // already queued, and only then are requests stopped and objects released, with the folder
        // deleted last.
        stop_xml_control();
        app->pump([] { return true; });
        if (conn)
            conn->stop_all_requests();
        conn.reset();
        source_node.reset();
        app->nodes.reset();
        app->config.reset();
        app->manager.reset();
        fs::remove_all(root);
    }
    void write(const std::string& name, const std::string& text)
    {
        // Binary mode writes the bytes exactly as given.
        std::ofstream(commands / name, std::ios::binary) << text;
    }
    // The node's name in UTF-8 is what command files put in Target.
    std::string target() const { return to_utf8(source_node->get_name()); }
    std::shared_ptr<db::patient_base> patient_of(const std::wstring& id) const
    {
        for (const auto& p : scan.patients)
            if (p->header().id == id)
                return p;
        return nullptr;
    }
    std::wstring study_of(const std::wstring& id) const
    {
        auto p = patient_of(id);
        // Returns the first study of the patient, or "?" when no patient has that id, so a wrong
        // id fails the comparison instead of crashing.
        return p ? p->children().front()->header().id : L"?";
    }
    // Writes the file and runs the GUI tasks until it is handled.
    void drop_and_wait(const std::string& name, const std::string& text)
    {
        write(name, text);
        // The control deletes each file it has dealt with, whether it ran it or dropped it, so the
        // file's disappearance is the signal to stop pumping.
        ASSERT_TRUE(app->pump([&] { return !fs::exists(commands / name); }));
    }
    bool no_commands_left() const
    {
        // Only visible files with the exact extension ".xml" count, so files the control ignores,
        // such as Upper.XML and .hidden.xml, never hold this false.
        for (const auto& e : fs::directory_iterator(commands))
            if (e.path().extension() == ".xml" && e.path().filename().string()[0] != '.')
                return false;
        return true;
    }

    fs::path root, commands;
    std::shared_ptr<control_application> app;
    std::shared_ptr<fake_database_page> page;
    std::shared_ptr<database_page_type> page_type_;
    std::shared_ptr<folder_connection_type> type;
    std::shared_ptr<vemi::node_type> node_type_;
    std::shared_ptr<folder_connection> conn;
    std::shared_ptr<node> source_node;
    folder_scan_result scan;
    std::shared_ptr<command_file_fake_area> area;
    std::shared_ptr<fake_host> host;
};

TEST_F(xml_control_test, an_open_exam_file_written_in_two_halves_opens_its_study_and_goes)
{
    // An empty password setting means commands carry no login.
    ASSERT_TRUE(start_xml_control(app, commands.wstring(), L"", host));
    // Past the first scan: from here only the folder's change notification
    // (or the 30-second timer) finds the file.
    app->pump([] { return false; }, std::chrono::milliseconds(1000));
    const std::string text =
        open_exam(target(), "<key>Study</key><dict><key>PID</key><string>T1</string></dict>"
                            "<key>Hanging Protocol</key><dict><key>Name</key><string>Two up</string></dict>");
    {
        // The first half is flushed and left for half a second before the rest, so the control
        // must wait for a complete file rather than act on a partial one.
        std::ofstream out(commands / "first.xml", std::ios::binary);
        out << text.substr(0, text.size() / 2) << std::flush;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        out << text.substr(text.size() / 2);
    }
    // Waits for both the open and the file's removal, since either may come first.
    ASSERT_TRUE(app->pump([&] { return !area->opened.empty() && no_commands_left(); }));
    auto patient = patient_of(L"T1");
    ASSERT_TRUE(patient);
    EXPECT_EQ(area->opened, std::vector<std::wstring>{patient->children().front()->header().id});
    EXPECT_EQ(area->opened_patient, L"T1");
    EXPECT_EQ(area->protocol_asked, L"|Two up|");
    // The request's criteria are adopted exactly once for the one command.
    EXPECT_EQ(area->adopted, 1);
    ASSERT_FALSE(page->selected.empty());
    // The page selects the source node that the target named.
    EXPECT_EQ(page->selected.back(), source_node);
    EXPECT_EQ(host->states, std::vector<std::wstring>{L"Maximize"});
    EXPECT_GE(host->closes, 1);
}

TEST_F(xml_control_test, a_hostile_corpus_is_deleted_and_does_nothing)
{
    ASSERT_TRUE(start_xml_control(app, commands.wstring(), L"", host));
    const fs::path outside = root / "outside.xml";
    std::ofstream(outside) << open_exam(target());
    // Each file probes one refusal: an entity declaration, ten mebibytes of leading padding, a
    // symlink to a command outside the folder, a FIFO whose read would block, a target of 33
    // parts, an operation name in lower case and a 5000-character target.
    write("entities.xml", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaa\">]><root><key>Operation</key>"
                          "<string>&a;</string></root>");
    write("big.xml", std::string(10 * 1024 * 1024, ' ') + open_exam(target()));
    fs::create_symlink(outside, commands / "link.xml");
    // Made with mode 0600 so that only the owner's permissions decide whether it could be opened.
    ASSERT_EQ(::mkfifo((commands / "fifo.xml").c_str(), 0600), 0);
    std::string deep;
    for (int k = 0; k < 33; ++k)
        deep += (k ? "|" : "") + target();
    write("deep.xml", open_exam(deep));
    write("case.xml", "<?xml version=\"1.0\"?><root><key>Operation</key><string>open exam</string></root>");
    write("long.xml", open_exam(target() + std::string(5000, 'x')));
    write("Upper.XML", open_exam(target()));
    write(".hidden.xml", open_exam(target()));
    const bool root_user = ::geteuid() == 0;
    // Only root can give a file another owner, so other.xml is tested only when running as root.
    if (root_user) {
        write("other.xml", open_exam(target()));
        ASSERT_EQ(::chown((commands / "other.xml").c_str(), 65534, 65534), 0);
    }
    // The symlink and the FIFO also carry a lowercase .xml name, so this waits until they too have
    // been removed.
    ASSERT_TRUE(app->pump([&] { return no_commands_left(); }));
    // Let any late command run before looking.
    app->pump([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_TRUE(area->opened.empty());
    EXPECT_EQ(area->adopted, 0);
    // The link itself is removed, but the file it points to survives.
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(commands / "Upper.XML"));
    EXPECT_TRUE(fs::exists(commands / ".hidden.xml"));
    // One line per dropped file, naming it and the reason, never its content.
    const auto lines = app->log->lines();
    std::vector<std::string> dropped = {"entities.xml", "big.xml", "link.xml", "fifo.xml",
                                        "deep.xml",     "case.xml", "long.xml"};
    if (root_user)
        dropped.push_back("other.xml");
    // Each dropped file must produce exactly one line containing its name followed by " dropped:
    // ".
    for (const auto& name : dropped) {
        const auto count = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(name + " dropped: ") != std::string::npos;
        });
        EXPECT_EQ(count, 1) << name;
    }
    // The run of x characters exists only inside long.xml's target, so finding it in any line
    // would mean file content was logged.
    for (const auto& line : lines)
        EXPECT_EQ(line.find("xxxxx"), std::string::npos) << line;
}

// A file name holding a line feed cannot forge a second log line, and a
// socket named like a command file is said once and left alone.
TEST_F(xml_control_test, names_are_logged_escaped_and_a_socket_once)
{
    // A bound Unix socket is a directory entry the control can neither read as a file nor delete.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (commands / "socket.xml").string();
    // The path must fit sun_path together with its terminating null for strcpy and bind to work.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    ASSERT_TRUE(start_xml_control(app, commands.wstring(), L"", host));
    const std::string forged = "x.xml\n2024-01-01 00:00:00 forged line.xml";
    // "<root>" is not a complete command, so the file is dropped and deleted, and drop_and_wait
    // returns once it is gone.
    drop_and_wait(forged, "<root>");
    // Two more scans see the socket again.
    drop_and_wait("a.xml", "<root>");
    drop_and_wait("b.xml", "<root>");
    EXPECT_TRUE(fs::exists(commands / "socket.xml"));
    ::close(sock);

    const auto lines = app->log->lines();
    std::size_t socket_lines = 0;
    for (const auto& line : lines) {
        // No line may contain a raw newline, whatever the file names held.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        if (line.find("socket.xml skipped") != std::string::npos)
            ++socket_lines;
    }
    EXPECT_EQ(socket_lines, 1u);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        // The newline in the forged name is written as \x0a, so the forged text stays inside a
        // single line.
        return line.find("x.xml\\x0a2024-01-01 00:00:00 forged line.xml dropped: ") != std::string::npos;
    }));

    struct escape_case
    {
        std::wstring text;
        std::string expected;
    };
    // Control characters and DEL become \x followed by two lowercase hex digits, a backslash is
    // doubled, and non-ASCII text is written as UTF-8 bytes.
    const escape_case cases[] = {
        {L"plain.xml", "plain.xml"},
        {L"a\nb\r\tc", "a\\x0ab\\x0d\\x09c"},
        {L"back\\slash", "back\\\\slash"},
        {std::wstring(L"del") + wchar_t(0x7F), "del\\x7f"},
        {L"caf\u00e9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escaped_log_text(c.text), c.expected) << c.expected;
}

TEST_F(xml_control_test, an_unsafe_folder_is_refused)
{
    // Refused in turn: a relative path, a folder that does not exist, a path through a symlink and
    // a group-writable folder; once group write is removed again, the same folder is accepted.
    EXPECT_FALSE(start_xml_control(app, L"relative/commands", L"", host));
    EXPECT_FALSE(start_xml_control(app, (root / "missing").wstring(), L"", host));
    fs::create_directory_symlink(commands, root / "linked");
    EXPECT_FALSE(start_xml_control(app, (root / "linked").wstring(), L"", host));
    fs::permissions(commands, fs::perms::group_write, fs::perm_options::add);
    EXPECT_FALSE(start_xml_control(app, commands.wstring(), L"", host));
    fs::permissions(commands, fs::perms::group_write, fs::perm_options::remove);
    EXPECT_TRUE(start_xml_control(app, commands.wstring(), L"", host));
}

TEST_F(xml_control_test, a_busy_application_drops_the_command)
{
    // With the host busy, the command is read and deleted but does nothing.
    host->busy = true;
    ASSERT_TRUE(start_xml_control(app, commands.wstring(), L"", host));
    write("busy.xml", open_exam(target()));
    ASSERT_TRUE(app->pump([&] { return no_commands_left(); }));
    EXPECT_TRUE(area->opened.empty());
    EXPECT_TRUE(host->states.empty());
}

TEST_F(xml_control_test, studies_are_opened_in_the_asked_order)
{
    ASSERT_TRUE(start_xml_control(app, commands.wstring(), L"", host));
    // The PID pattern matches three patients, so every command shows three results and opens one
    // of them.
    const std::string study = "<key>Study</key><dict><key>PID</key><string>S*</string></dict>";
    struct order_case
    {
        const char* sorting;
        const wchar_t* opened;
    };
    // Each case pairs a Sorting option with the patient whose study should be opened; an empty
    // option falls back to newest first.
    const order_case cases[] = {
        {"", L"S3"}, // newest first
        {"<key>Sorting</key><dict><key>Field</key><string>Date</string><key>Ascending</key><integer>1</integer>"
         "</dict>",
         L"S1"},
        {"<key>Sorting</key><dict><key>Field</key><string>Accession number</string><key>Ascending</key>"
         "<integer>1</integer></dict>",
         L"S2"}, // empty, ten, nine
        {"<key>Sorting</key><dict><key>Field</key><string>Accession number</string></dict>", L"S1"},
    };
    int n = 0;
    for (const order_case& c : cases) {
        const std::string text = "<?xml version=\"1.0\"?><root><key>Operation</key><string>Open exam</string>"
                                 "<key>Options</key><dict>" +
                                 std::string(c.sorting) + "</dict><key>Source</key><dict><key>Target</key><string>" +
                                 target() + "</string></dict>" + study + "</root>";
        drop_and_wait("order" + std::to_string(n) + ".xml", text);
        // Removing the file can precede the open task, so this waits separately for the n+1th
        // open.
        ASSERT_TRUE(app->pump([&] { return area->opened.size() == static_cast<std::size_t>(n + 1); }));
        EXPECT_EQ(area->opened.back(), study_of(c.opened)) << n;
        EXPECT_EQ(area->shown, 3u);
        ++n;
    }
}

TEST_F(xml_control_test, the_request_holds_only_the_given_criteria)
{
    ASSERT_TRUE(start_xml_control(app, commands.wstring(), L"", host));
    drop_and_wait("none.xml", open_exam(target()));
    // With no study keys, the request still carries the source, plus conflict and study root with
    // empty values.
    EXPECT_EQ(area->criteria, L"conflict=;source=" + source_node->get_source_uid() + L";study root=;");
    drop_and_wait("dates.xml",
                  open_exam(target(), "<key>Study</key><dict><key>Study Date</key><string>20230101</string>"
                                      "<key>Birthdate</key><string>1970-01-01</string><key>Accession Number</key>"
                                      "<string>10</string></dict>"));
    // One study date sets both date from and date to to that day, the accession number arrives as
    // accnum, and the Birthdate key adds no criterion.
    EXPECT_EQ(area->criteria, L"accnum=10;conflict=;date=9;date from=20230101;date to=20230101;source=" +
                                  source_node->get_source_uid() + L";study root=;");
}

TEST_F(xml_control_test, files_go_oldest_first_and_disconnect_reaches_the_area)
{
    // Written before the control starts, the newer first in name order.
    auto disconnect = [&](const char* window) {
        return "<?xml version=\"1.0\"?><root><key>Operation</key><string>Disconnect</string><key>Options</key>"
               "<dict><key>Window</key><string>" +
               std::string(window) + "</string></dict><key>Target</key><string>" + target() + "</string></root>";
    };
    write("b.xml", disconnect("Normal"));
    // The pause gives b.xml an earlier modification time than a.xml, although a.xml comes first by
    // name.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    write("a.xml", disconnect("Minimize"));
    // c.xml's target adds a part that does not exist and it has no Window option; the counts below
    // show it neither disconnects nor sets a window state.
    write("c.xml", "<?xml version=\"1.0\"?><root><key>Operation</key><string>Disconnect</string>"
                   "<key>Source</key><dict><key>Target</key><string>" +
                       target() + "|missing</string></dict></root>");
    ASSERT_TRUE(start_xml_control(app, commands.wstring(), L"", host));
    ASSERT_TRUE(app->pump([&] { return no_commands_left(); }));
    // The states follow modification time, not name order.
    EXPECT_EQ(host->states, (std::vector<std::wstring>{L"Normal", L"Minimize"}));
    EXPECT_EQ(area->disconnects, 2);
}

TEST_F(xml_control_test, an_unresolved_target_logs_in_with_the_deciphered_password_a_bounded_number_of_times)
{
    // The window is built with the area, which then hands it out along with its owning node so the
    // control can log in through it.
    auto window = std::make_shared<login_session_wnd>(area);
    area->session_window = window;
    area->owner_node = source_node;
    // The setting is the encoded command-password key, which the control deciphers and then uses
    // to decrypt the Encrypted Password in the command.
    ASSERT_TRUE(start_xml_control(app, commands.wstring(), encode_control_password(L"key-8ch!"), host));
    const std::string b64 = run_command("printf 'l0gin!' | openssl enc -des-cfb -provider legacy -provider default "
                                        "-K 6b65792d38636821 -iv 6b64792c38626820 | base64 -w0");
    ASSERT_FALSE(b64.empty());
    // The target's extra part "nowhere" is never found, which keeps the control retrying the
    // login.
    const std::string text = "<?xml version=\"1.0\"?><root><key>Operation</key><string>Open exam</string>"
                             "<key>Source</key><dict><key>Target</key><string>" +
                             target() +
                             "|nowhere</string><key>User</key><string>reader</string>"
                             "<key>Encrypted Password</key><string>" +
                             b64 + "</string></dict></root>";
    drop_and_wait("login.xml", text);
    // Each pass logs in and counts as progress; the search gives up after 8.
    EXPECT_EQ(window->logins, std::vector<std::wstring>(8, L"reader/l0gin!"));
    // The login passes open nothing and adopt no criteria.
    EXPECT_TRUE(area->opened.empty());
    EXPECT_EQ(area->adopted, 0);
}

} // namespace
} // namespace vemi::test
