// The generator of the tag dictionary's tables: its committed output is what
// it writes today, and it stops, naming the tag, on each fault of its inputs.

#include "command_output.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vemi::test {
namespace {

// The generator script and its three data files are found under the source tree, whose root is
// given by the build.
const std::string source_dir = VEMI_SOURCE_DIR;
const std::string script = source_dir + "/scripts/tag_dictionary/generate_tag_dictionary.py";
const std::string data_dir = source_dir + "/scripts/tag_dictionary";

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary mode. A file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::filesystem::path& path, const std::string& content)
{
    // The temporary stream writes the content and closes when the statement ends, before the
    // generator runs.
    std::ofstream(path, std::ios::binary) << content;
}

// Runs the generator; its messages, then "exit <status>".
std::string generate(const std::string& arguments)
{
    // 2>&1 folds the error messages into the captured output, and the echo appends the shell's
    // exit status. The arguments are pasted in as they are, so callers wrap their paths in single
    // quotes.
    return run("/usr/bin/python3 '" + script + "' " + arguments + " 2>&1; echo \"exit $?\"");
}

TEST(tag_dictionary_generator, committed_output_is_current)
{
    temp_folder out;
    // A successful run prints nothing but its status line.
    EXPECT_EQ(generate("--output-dir '" + out.path().string() + "'"), "exit 0\n");
    const std::string written = read_file(out / "tag_dictionary_data.cpp");
    ASSERT_FALSE(written.empty());
    // The comparison is byte for byte against the committed table source.
    EXPECT_TRUE(written == read_file(source_dir + "/dicom/tags/tag_dictionary_data.cpp"))
        << "run scripts/tag_dictionary/generate_tag_dictionary.py and commit its output";
}

struct fault_case
{
    const char* file;     // the data file changed
    const char* original; // a text of it
    const char* changed;  // what replaces it
    const char* message;  // part of the generator's message
};

// Each case edits the first occurrence of one text in a copy of one data file. The message is
// matched as a substring of the output.
constexpr fault_case faults[] = {
    // pydicom's name of (0018,603C) carries the retirement mark.
    {"tag_name_exceptions.txt", "(0018,603C) \"(TM-Line Position X) 0\"\n", "",
     "(0018,603C): name 'TM-Line Position X0 (Retired)' carries a retirement mark"},
    {"tag_name_exceptions.txt", "(0018,1153) \"Exposure in uAs\"", "(0018,1153) \"Exposure in \xC2\xB5" "As\"",
     "(0018,1153): character"},
    {"tag_name_exceptions.txt", "(0008,0040) \"Data Set Type\"", "(0008,0040) \"Data Set\x01Type\"",
     "(0008,0040): character"},
    {"tag_elements.txt", "0050 8: ", "0050 9: ", "group 0050 lists 8 entries, its line says 9"},
    {"tag_name_exceptions.txt", "(0008,0040) \"Data Set Type\"", "(0008,0040) \"Study-Date\"",
     "(0008,0040): key 'STR_TAG_GROUP0008_STUDY_DATE' equals that of (0008,0020)"},
    {"tag_name_exceptions.txt", "(0008,0040) \"Data Set Type\"", "(0008,0040) \"Study Date\"",
     "(0008,0040): name 'Study Date' repeats (0008,0020)"},
    {"tag_elements.txt", "0050 8: 0004, ", "0050 9: 0001, 0004, ", "(0050,0001): no name"},
};

TEST(tag_dictionary_generator, stops_naming_the_tag)
{
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.message);
        temp_folder data;
        for (const char* name : {"tag_groups.txt", "tag_elements.txt", "tag_name_exceptions.txt"})
            std::filesystem::copy_file(data_dir + "/" + name, data / name);
        std::string content = read_file(data / fault.file);
        const std::size_t at = content.find(fault.original);
        // The original text must be present, otherwise the case would test an unchanged file.
        ASSERT_NE(at, std::string::npos);
        content.replace(at, std::char_traits<char>::length(fault.original), fault.changed);
        write_file(data / fault.file, content);
        const std::string output =
            generate("--data-dir '" + data.path().string() + "' --output-dir '" + data.path().string() + "'");
        EXPECT_NE(output.find(fault.message), std::string::npos) << output;
        EXPECT_NE(output.find("exit 1"), std::string::npos) << output;
        EXPECT_FALSE(data.exists("tag_dictionary_data.cpp"));
    }
}

TEST(tag_dictionary_generator, stops_on_a_tag_that_dcmtk_does_not_know)
{
    temp_folder data;
    // DCMTK's dictionaries without Patient's Name.
    std::string dicom_dic = read_file("/usr/share/libdcmtk17/dicom.dic");
    const std::size_t at = dicom_dic.find("(0010,0010)\t");
    ASSERT_NE(at, std::string::npos);
    // Erases from the tag up to and including the end of its line, removing the whole entry.
    dicom_dic.erase(at, dicom_dic.find('\n', at) + 1 - at);
    write_file(data / "dicom.dic", dicom_dic);
    const std::string output = generate("--output-dir '" + data.path().string() + "' --dcmtk '" +
                                        (data / "dicom.dic").string() + "' /usr/share/libdcmtk17/acrnema.dic");
    EXPECT_NE(output.find("(0010,0010): unknown to the DCMTK dictionaries"), std::string::npos) << output;
    EXPECT_NE(output.find("exit 1"), std::string::npos) << output;
}

} // namespace
} // namespace vemi::test
