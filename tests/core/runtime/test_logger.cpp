/*
 * Drives ologger with a clock the test sets, so file names, purges and time stamps are fixed. A
 * logger writes nothing until set_folder gives it a folder; from then on each line goes to a file
 * named by prefix, date, hour and quarter of the hour, a new file is opened when the quarter
 * changes, and an existing file is appended to. Each line is the time, the level name, six fields
 * from a log_info holder and the message, joined by | and ended by CR LF. A write in the first
 * quarter of an hour, with purging on, deletes old log files whose names parse.
 */
#include "core/runtime/logger.h"
#include "core/text/text_utils.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vemi::test {
namespace {

// Only the calendar fields are filled; tm_year counts from 1900 and tm_mon from 0, and the other
// fields stay zero.
std::tm at(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// A logger whose clock the test sets.
struct clocked_logger
{
    // The lambda reads now through this, so a clocked_logger must not be copied or moved once
    // made; setting now changes the logger's clock at once.
    std::tm now = at(2024, 3, 3, 12, 4, 9);
    std::shared_ptr<ologger> log = std::make_shared<ologger>(nullptr, [this] { return now; });
};

std::vector<std::string> files_in(const temp_folder& tmp)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(logger, without_folder_nothing_is_written)
{
    temp_folder tmp;
    clocked_logger c;
    c.log->write(nullptr, 0, "dropped", true);
    EXPECT_EQ(c.log->get_file_path(), L"");
    EXPECT_TRUE(files_in(tmp).empty());
    std::wstring prefix;
    // With no folder set, get_folder returns empty but still reports the default prefix vemi_log,
    // and purging is on by default with seven days kept.
    EXPECT_EQ(c.log->get_folder(&prefix), L"");
    EXPECT_EQ(prefix, L"vemi_log");
    int keep = 0;
    EXPECT_EQ(c.log->get_purge(&keep), 1);
    EXPECT_EQ(keep, 7);
}

TEST(logger, file_names_follow_the_quarter_hour)
{
    struct name_case
    {
        std::tm when;
        const char* expected;
    };
    // The last digit is the quarter of the hour, minute / 15 + 1: minute 14 gives 1, 15 gives 2
    // and 47 gives 4. The turn of the year needs no special case.
    const name_case cases[] = {
        {at(2024, 3, 3, 14, 47, 0), "vemi_log_2024_03_03_14_4.log"},
        {at(2024, 3, 3, 10, 14, 59), "vemi_log_2024_03_03_10_1.log"},
        {at(2024, 3, 3, 10, 15, 0), "vemi_log_2024_03_03_10_2.log"},
        {at(2024, 3, 3, 10, 30, 0), "vemi_log_2024_03_03_10_3.log"},
        {at(2024, 3, 3, 10, 44, 59), "vemi_log_2024_03_03_10_3.log"},
        {at(2024, 12, 31, 23, 59, 59), "vemi_log_2024_12_31_23_4.log"},
        {at(2025, 1, 1, 0, 0, 0), "vemi_log_2025_01_01_00_1.log"},
    };
    temp_folder tmp;
    clocked_logger c;
    c.log->set_purge(0, 7);
    c.log->set_folder(tmp.wide(), L"vemi_log");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.expected);
        c.now = k.when;
        c.log->write(nullptr, 0, "m", true);
        EXPECT_EQ(c.log->get_file_path(), tmp.wide(k.expected));
        EXPECT_TRUE(tmp.exists(k.expected));
    }
}

TEST(logger, writes_across_a_quarter_boundary_go_to_two_files)
{
    temp_folder tmp;
    clocked_logger c;
    c.log->set_folder(tmp.wide(), L"vemi_log");
    c.now = at(2024, 3, 3, 10, 14, 59);
    c.log->write(nullptr, 0, "first", true);
    c.now = at(2024, 3, 3, 10, 15, 0);
    c.log->write(nullptr, 0, "second", true);
    // The clock moving from 10:14:59 to 10:15:00 makes the second write open the quarter-2 file,
    // and each line begins with the time of its own write.
    EXPECT_EQ(tmp.read("vemi_log_2024_03_03_10_1.log"), "10:14:59|INFO|||||||first\r\n");
    EXPECT_EQ(tmp.read("vemi_log_2024_03_03_10_2.log"), "10:15:00|INFO|||||||second\r\n");
}

TEST(logger, line_format)
{
    // set_text fills the eighth text, which lands in the field just before the message.
    auto transfer = log_info::create();
    transfer->set_text(L"0x4F0A");
    auto full = log_info::create();
    for (int i = 0; i < 8; ++i)
        full->utf8_texts[i] = "t" + std::to_string(i + 1);
    const std::shared_ptr<log_info> none;

    struct line_case
    {
        const char* what;
        const std::shared_ptr<log_info>* holder;
        int level;
        std::string message;
        bool is_utf8;
        std::string expected;
    };
    // From the field order case: texts 5 and 7 share a field, joined by a colon, as do 1 and 2;
    // then come 6, 4, 3 and 8. A holder whose texts are empty still writes both colons, while no
    // holder, or an empty pointer, writes bare separators. Levels 0 to 6 map to the names shown,
    // and an unknown level leaves the level field empty.
    const line_case cases[] = {
        {"a transfer's line", &transfer, 0, "The transfer of the image has succeeded.", true,
         "12:04:09|INFO|:||:|||0x4F0A|The transfer of the image has succeeded.\r\n"},
        {"field order", &full, 1, "m", true, "12:04:09|ERROR|t5:t7|t6|t1:t2|t4|t3|t8|m\r\n"},
        {"no holder", nullptr, 2, "m", true, "12:04:09|WARNING|||||||m\r\n"},
        {"empty holder", &none, 3, "m", true, "12:04:09|TIMEOUT|||||||m\r\n"},
        {"request", nullptr, 4, "m", true, "12:04:09|REQUEST|||||||m\r\n"},
        {"success", nullptr, 5, "m", true, "12:04:09|SUCCESS|||||||m\r\n"},
        {"canceled", nullptr, 6, "m", true, "12:04:09|CANCELED|||||||m\r\n"},
        {"unknown level", nullptr, 9, "m", true, "12:04:09||||||||m\r\n"},
        {"ANSI text becomes UTF-8", nullptr, 0, "\xC3\xA9t\xC3\xA9", false,
         "12:04:09|INFO|||||||\xC3\xA9t\xC3\xA9\r\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        temp_folder tmp;
        clocked_logger c;
        c.log->set_folder(tmp.wide(), L"vemi_log");
        c.log->write(k.holder, k.level, k.message, k.is_utf8);
        EXPECT_EQ(tmp.read("vemi_log_2024_03_03_12_1.log"), k.expected);
    }
}

TEST(logger, wide_message_is_written_once_as_utf8)
{
    temp_folder tmp;
    clocked_logger c;
    c.log->set_folder(tmp.wide(), L"vemi_log");
    // The wide message comes out as the same bytes as to_utf8 makes of it, on a single line.
    c.log->write_wide(nullptr, 0, L"\u00e9t\u00e9 \u65e5\u672c");
    EXPECT_EQ(tmp.read("vemi_log_2024_03_03_12_1.log"),
              "12:04:09|INFO|||||||" + to_utf8(L"\u00e9t\u00e9 \u65e5\u672c") + "\r\n");
}

TEST(logger, purge_of_old_files)
{
    // Names that fail to parse must survive every case: a wrong prefix, month 1x, a date that does
    // not exist, the wrong extension or too few parts. So must the 4 March file.
    const std::vector<std::string> fixture = {
        "vemi_log_2024_03_02_23_4.log", "vemi_log_2024_03_03_14_1.log",
        "vemi_log_2024_03_04_00_1.log", "vemi_log_2024_1x_03_14_1.log",
        "other_2024_03_03_14_1.log",    "vemi_log_2024_02_30_10_1.log", // no such date
        "vemi_log_2024_03_03_14_1.txt", "vemi_log_2024_03.log",        // too short
    };
    struct purge_case
    {
        const char* what;
        std::tm when;
        bool by_set_purge; // else by a write
        int enabled;
        std::vector<std::string> deleted;
    };
    const purge_case cases[] = {
        {"first quarter write on 10 March", at(2024, 3, 10, 10, 5, 0), false, 1,
         {"vemi_log_2024_03_02_23_4.log", "vemi_log_2024_03_03_14_1.log"}},
        {"exactly seven days is kept", at(2024, 3, 10, 0, 0, 0), true, 1,
         {"vemi_log_2024_03_02_23_4.log"}},
        {"second quarter write does not purge", at(2024, 3, 10, 10, 20, 0), false, 1, {}},
        {"purge disabled", at(2024, 3, 20, 10, 5, 0), true, 0, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case gets a fresh folder and logger, so the deletions of one case cannot touch the
        // next.
        temp_folder tmp;
        for (const auto& name : fixture)
            tmp.make_file(name);
        clocked_logger c;
        c.now = k.when;
        c.log->set_folder(tmp.wide(), L"vemi_log");
        if (k.by_set_purge) {
            c.log->set_purge(k.enabled, 7);
            c.log->write(nullptr, 0, "m", true); // a first-quarter write purges again
        } else {
            c.log->write(nullptr, 0, "m", true);
        }
        for (const auto& name : fixture) {
            const bool expect_deleted =
                std::find(k.deleted.begin(), k.deleted.end(), name) != k.deleted.end();
            EXPECT_EQ(!tmp.exists(name), expect_deleted) << name;
        }
    }
}

TEST(logger, new_folder_mid_quarter_opens_the_same_name_there)
{
    temp_folder first, second;
    clocked_logger c;
    c.log->set_folder(first.wide(), L"vemi_log");
    c.log->write(nullptr, 0, "a", true);
    c.log->set_folder(second.wide(), L"vemi_log");
    EXPECT_EQ(c.log->get_file_path(), L"") << "closed by set_folder";
    // The write after the change opens the name of the same quarter in the new folder and leaves
    // the first folder's file as it was.
    c.log->write(nullptr, 0, "b", true);
    EXPECT_EQ(first.read("vemi_log_2024_03_03_12_1.log"), "12:04:09|INFO|||||||a\r\n");
    EXPECT_EQ(second.read("vemi_log_2024_03_03_12_1.log"), "12:04:09|INFO|||||||b\r\n");
    c.log->set_folder(L"", L"vemi_log");
    c.log->write(nullptr, 0, "c", true);
    EXPECT_EQ(second.read("vemi_log_2024_03_03_12_1.log"), "12:04:09|INFO|||||||b\r\n")
        << "an empty folder turns logging off";
}

TEST(logger, appends_to_an_existing_file)
{
    temp_folder tmp;
    // A file already named for the current quarter is appended to and not truncated, so its old
    // line stays first.
    tmp.make_file("vemi_log_2024_03_03_12_1.log", "old\r\n");
    clocked_logger c;
    c.log->set_folder(tmp.wide(), L"vemi_log");
    c.log->write(nullptr, 0, "new", true);
    EXPECT_EQ(tmp.read("vemi_log_2024_03_03_12_1.log"), "old\r\n12:04:09|INFO|||||||new\r\n");
}

} // namespace
} // namespace vemi::test
