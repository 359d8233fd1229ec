/*
 * Exercises the XML property document through creation, loading, typed stores and reads, saving
 * and comparison, and checks the saved bytes exactly wherever the output is fixed. Each test makes
 * a document with create_pdoc(nullptr) and gives it content through create_default, through
 * create, or by loading text written into its per-test temp_folder. Dictionaries and arrays taken
 * from a document are separate lists, and a change to one reaches the document only when it is
 * stored back with set_dictionary or set_array. Saved files are read back whole with read_all and
 * either compared to the expected text or reloaded and compared with equals.
 */
#include "db/xml/xml_pdoc.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using vemi::test::read_all;
using vemi::test::temp_folder;
using vemi::test::write_all;
using vemi::xml::pdoc;

// Writes the text to in.xml in the folder and loads it into a fresh document. A refused load fails
// the test without stopping it, and the document is returned either way, so the caller then holds
// one with no DOM. Every call overwrites the same in.xml, and a later save with an empty path
// writes back to that file.
std::shared_ptr<pdoc> load_text(const temp_folder& folder, const std::string& xml)
{
    write_all(folder / "in.xml", xml);
    auto doc = vemi::xml::create_pdoc(nullptr);
    EXPECT_TRUE(doc->load(folder.file("in.xml"))) << xml;
    return doc;
}

// A document from create_default; the first test shows that it saves as a UTF-8 declaration and an
// empty <root/>.
std::shared_ptr<pdoc> new_document()
{
    auto doc = vemi::xml::create_pdoc(nullptr);
    EXPECT_TRUE(doc->create_default());
    return doc;
}

TEST(xml_pdoc, new_document_saves_declaration_and_empty_root_and_reloads_equal)
{
    temp_folder folder;
    auto doc = new_document();
    ASSERT_TRUE(doc->save(folder.file("a.xml")));
    // The plain save quotes the declaration with single quotes and puts one newline after it, with
    // no indentation and no newline at the end.
    EXPECT_EQ(read_all(folder / "a.xml"), "<?xml version='1.0' encoding='UTF-8'?>\n<root/>");
    auto loaded = vemi::xml::create_pdoc(nullptr);
    ASSERT_TRUE(loaded->load(folder.file("a.xml")));
    // Compares the copy read from disk with the document still in memory, so everything the plain
    // save wrote must read back the same.
    EXPECT_TRUE(loaded->equals(*doc));
    // create_default succeeds only on a document without content; a second call on the same
    // document returns false.
    EXPECT_FALSE(doc->create_default());
}

TEST(xml_pdoc, without_dom_everything_fails)
{
    temp_folder folder;
    auto doc = vemi::xml::create_pdoc(nullptr);
    // A document with no create, create_default or load behind it has no DOM. Every setter and
    // both saves fail, new_dictionary returns null, getters return 0 or empty, and equals is false
    // even against the document itself.
    EXPECT_FALSE(doc->is_valid());
    EXPECT_FALSE(doc->set_string(L"a", L"b"));
    EXPECT_FALSE(doc->set_integer(L"a", 1));
    EXPECT_FALSE(doc->save(folder.file("x.xml")));
    EXPECT_FALSE(doc->save_formatted(folder.file("x.xml"), L"UTF-8"));
    EXPECT_EQ(doc->new_dictionary(), nullptr);
    EXPECT_EQ(doc->get_integer(L"a"), 0);
    EXPECT_FALSE(doc->equals(*doc));
}

TEST(xml_pdoc, set_string_replaces_value_in_place)
{
    temp_folder folder;
    auto doc = new_document();
    ASSERT_TRUE(doc->set_string(L"A", L"x"));
    ASSERT_TRUE(doc->set_integer(L"B", 3));
    // The second store under A changes the existing string element, so the pair stays ahead of B
    // in the saved text instead of moving to the end.
    ASSERT_TRUE(doc->set_string(L"A", L"y"));
    ASSERT_TRUE(doc->save(folder.file("a.xml")));
    EXPECT_EQ(read_all(folder / "a.xml"),
              "<?xml version='1.0' encoding='UTF-8'?>\n"
              "<root><key>A</key><string>y</string><key>B</key><integer>3</integer></root>");
}

TEST(xml_pdoc, typed_getters_look_at_element_names)
{
    temp_folder folder;
    // get_integer reads a leading number from <integer> elements only. -5 reads as -5, 12abc gives
    // 12, an empty text or abc gives 0, and a leading space and plus sign with a value past int
    // range is clamped to 2147483647. get_string on an <integer> returns empty, and get_integer on
    // a <string> returns 0 even though its text is 12.
    auto doc = load_text(folder, "<root><key>n</key><integer>-5</integer><key>s</key><string>12</string>"
                                 "<key>t</key><integer>12abc</integer><key>u</key><integer></integer>"
                                 "<key>v</key><integer>abc</integer><key>w</key><integer> +99999999999</integer>"
                                 "</root>");
    struct case_t
    {
        const wchar_t* key;
        int integer;
        const wchar_t* string;
    };
    const case_t cases[] = {
        {L"n", -5, L""}, {L"s", 0, L"12"}, {L"t", 12, L""}, {L"u", 0, L""}, {L"v", 0, L""},
        {L"w", 2147483647, L""}, {L"missing", 0, L""},
    };
    for (const case_t& c : cases)
    {
        EXPECT_EQ(doc->get_integer(c.key), c.integer) << c.key;
        EXPECT_EQ(doc->get_string(c.key), c.string) << c.key;
    }
    // A negative value stored through set_integer reads back unchanged without going through a
    // save and a load.
    auto fresh = new_document();
    fresh->set_integer(L"n", -5);
    EXPECT_EQ(fresh->get_integer(L"n"), -5);
}

TEST(xml_pdoc, trailing_key_has_no_value_and_set_appends_after_it)
{
    temp_folder folder;
    // The <key> is the root's last child and has no value after it, so has_key is false. The store
    // does not reuse that key: it appends a new key and value pair, and the output holds
    // <key>a</key> twice.
    auto doc = load_text(folder, "<root><key>a</key></root>");
    EXPECT_FALSE(doc->has_key(L"a"));
    ASSERT_TRUE(doc->set_string(L"a", L"v"));
    ASSERT_TRUE(doc->save(folder.file("out.xml")));
    EXPECT_EQ(read_all(folder / "out.xml"),
              "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>a</key><key>a</key><string>v</string></root>");
}

TEST(xml_pdoc, comments_are_skipped_only_in_root_dictionaries)
{
    temp_folder folder;
    // Comments are skipped when keys are paired with values in the dictionary found under the root
    // key d, so both a and b are listed. The same layout inside a dictionary taken from an array
    // does not skip the comment, which takes the place after a's value, and only a is listed.
    auto doc = load_text(folder, "<root><!-- top --><key>d</key><dict><key>a</key><string>1</string>"
                                 "<!-- note --><key>b</key><integer>2</integer></dict>"
                                 "<key>arr</key><array><dict><key>a</key><string>1</string><!-- note -->"
                                 "<key>b</key><integer>2</integer></dict></array></root>");
    auto dict = doc->get_dictionary(L"d");
    ASSERT_NE(dict, nullptr);
    std::list<std::wstring> keys;
    dict->get_keys(keys);
    EXPECT_EQ(keys, (std::list<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(dict->get_integer(L"b"), 2);

    auto inner = doc->get_array(L"arr")->get_dictionary(0);
    ASSERT_NE(inner, nullptr);
    keys.clear();
    inner->get_keys(keys);
    EXPECT_EQ(keys, (std::list<std::wstring>{L"a"}));
}

TEST(xml_pdoc, comments_round_trip_through_both_saves)
{
    temp_folder folder;
    // The loaded text, comments and the &amp; escape included, is what the plain save must
    // reproduce byte for byte.
    const std::string text = "<?xml version='1.0' encoding='UTF-8'?>\n"
                             "<root><!-- first --><key>a</key><string>x &amp; y</string>"
                             "<key>l</key><array><string>1</string><!-- c --></array></root>";
    auto doc = load_text(folder, text);
    ASSERT_TRUE(doc->save(folder.file("plain.xml")));
    EXPECT_EQ(read_all(folder / "plain.xml"), text);
    // The formatted file is reloaded, must compare equal to the original, and when saved plain
    // gives the original bytes again, so its layout does not reach the stored content.
    ASSERT_TRUE(doc->save_formatted(folder.file("formatted.xml"), L"UTF-8"));
    auto again = vemi::xml::create_pdoc(nullptr);
    ASSERT_TRUE(again->load(folder.file("formatted.xml")));
    EXPECT_TRUE(again->equals(*doc));
    ASSERT_TRUE(again->save(folder.file("plain2.xml")));
    EXPECT_EQ(read_all(folder / "plain2.xml"), text);
    EXPECT_EQ(again->get_string(L"a"), L"x & y");
    // The comment counts as an array entry: one string and one comment give 2.
    EXPECT_EQ(again->get_array(L"l")->count(), 2);
}

TEST(xml_pdoc, formatted_save_writes_declaration_with_bom)
{
    temp_folder folder;
    auto doc = new_document();
    doc->set_string(L"k", L"\u00e9t\u00e9");
    ASSERT_TRUE(doc->save_formatted(folder.file("f.xml"), L"UTF-8"));
    const std::string bytes = read_all(folder / "f.xml");
    // rfind with position 0 tests for a prefix. The formatted save starts with the UTF-8 byte
    // order mark and a declaration with standalone='yes', and it puts a newline after <root>,
    // which the plain save does not.
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<root>\n", 0), 0u)
        << bytes;
    // Any encoding iconv writes; an unknown one fails.
    ASSERT_TRUE(doc->save_formatted(folder.file("g.xml"), L"KOI8-R"));
    // KOI8-R has no é, so each one is written as the character reference &#233;.
    EXPECT_NE(read_all(folder / "g.xml").find("<string>&#233;t&#233;</string>"), std::string::npos);
    EXPECT_FALSE(doc->save_formatted(folder.file("h.xml"), L"NO-SUCH-ENCODING-49"));
    // A UTF-16 save loads back to the same two accented letters.
    ASSERT_TRUE(doc->save_formatted(folder.file("u16.xml"), L"UTF-16"));
    auto back = vemi::xml::create_pdoc(nullptr);
    ASSERT_TRUE(back->load(folder.file("u16.xml")));
    EXPECT_EQ(back->get_string(L"k"), L"\u00e9t\u00e9");
}

TEST(xml_pdoc, dictionary_changes_show_after_storing_back)
{
    auto doc = new_document();
    auto dict = doc->new_dictionary();
    dict->set_string(L"a", L"1");
    ASSERT_TRUE(doc->set_dictionary(L"d", dict));
    auto taken = doc->get_dictionary(L"d");
    // get_dictionary returns a separate list, so changing taken leaves the document at 1 until
    // set_dictionary stores the list back under d.
    taken->set_string(L"a", L"2");
    EXPECT_EQ(doc->get_dictionary(L"d")->get_string(L"a"), L"1");
    ASSERT_TRUE(doc->set_dictionary(L"d", taken));
    EXPECT_EQ(doc->get_dictionary(L"d")->get_string(L"a"), L"2");
}

TEST(xml_pdoc, storing_one_dictionary_twice_empties_the_first)
{
    auto doc = new_document();
    auto dict = doc->new_dictionary();
    dict->set_integer(L"n", 7);
    doc->set_dictionary(L"first", dict);
    // Storing the same list a second time moves its nodes instead of copying them: the dictionary
    // under first is left with no keys, and second holds n.
    doc->set_dictionary(L"second", dict);
    std::list<std::wstring> keys;
    doc->get_dictionary(L"first")->get_keys(keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(doc->get_dictionary(L"second")->get_integer(L"n"), 7);
}

TEST(xml_pdoc, dictionary_entries_walk)
{
    temp_folder folder;
    // The dictionary has a pair with an empty key, an empty nested dict under b and a dangling key
    // c. get_keys leaves out the empty key and c. get_type names the value element, dict for b,
    // and returns empty for a key without a value. remove returns true once and false when the key
    // is already gone.
    auto doc = load_text(folder, "<root><key>d</key><dict><key>a</key><string>1</string><key></key>"
                                 "<string>2</string><key>b</key><dict/><key>c</key></dict></root>");
    auto dict = doc->get_dictionary(L"d");
    std::list<std::wstring> keys;
    dict->get_keys(keys);
    EXPECT_EQ(keys, (std::list<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(dict->get_type(L"b"), L"dict");
    EXPECT_EQ(dict->get_type(L"c"), L"");
    EXPECT_FALSE(dict->has_key(L"c"));
    EXPECT_TRUE(dict->remove(L"a"));
    EXPECT_FALSE(dict->remove(L"a"));
    EXPECT_FALSE(dict->has_key(L"a"));
    EXPECT_NE(dict->get_dictionary(L"b"), nullptr);
}

TEST(xml_pdoc, dict_with_dangling_key_differs)
{
    temp_folder folder;
    auto a = load_text(folder, "<root><key>d</key><dict><key>a</key><string>1</string><key>z</key></dict></root>");
    auto b = load_text(folder, "<root><key>d</key><dict><key>a</key><string>1</string><key>z</key></dict></root>");
    // Both documents come from the same text, yet equals is false: a dictionary holding a key
    // without a value does not compare equal even to an identical one.
    EXPECT_FALSE(a->equals(*b));
}

TEST(xml_pdoc, document_equality_cases)
{
    temp_folder folder;
    struct case_t
    {
        const char* left;
        const char* right;
        bool equal;
    };
    // The pairs' order matters but the root element's name does not. The value element's type
    // matters, while comment text inside arrays is ignored. Differences inside array entries and
    // nested dictionaries are found.
    const case_t cases[] = {
        {"<root><key>a</key><string>1</string><key>b</key><string>2</string></root>",
         "<root><key>b</key><string>2</string><key>a</key><string>1</string></root>", false},
        {"<root><key>a</key><string>1</string></root>", "<other><key>a</key><string>1</string></other>", true},
        {"<root><key>a</key><integer>1</integer></root>", "<root><key>a</key><string>1</string></root>", false},
        {"<root><key>a</key><array><string>1</string><!--x--></array></root>",
         "<root><key>a</key><array><string>1</string><!--y--></array></root>", true},
        {"<root><key>a</key><array><string>1</string></array></root>",
         "<root><key>a</key><array><string>2</string></array></root>", false},
        {"<root><key>a</key><dict><key>x</key><string>1</string></dict></root>",
         "<root><key>a</key><dict><key>x</key><string>2</string></dict></root>", false},
    };
    for (const case_t& c : cases)
    {
        auto left = load_text(folder, c.left);
        auto right = load_text(folder, c.right);
        EXPECT_EQ(left->equals(*right), c.equal) << c.left << " vs " << c.right;
    }
}

TEST(xml_pdoc, array_indexes)
{
    temp_folder folder;
    auto doc = load_text(folder, "<root><key>l</key><array><string>a</string><string>b</string>"
                                 "<string>c</string><!-- d --></array></root>");
    auto list = doc->get_array(L"l");
    // The trailing comment is a fourth entry, but get_string at index 3 returns empty, as it does
    // at -1 and 4, which are out of range.
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->get_string(2), L"c");
    for (int index : {3, -1, 4})
        EXPECT_EQ(list->get_string(index), L"") << index;
    EXPECT_FALSE(list->remove(4));
    // Removing entry 0 shifts b to index 0. The entry is a string, not a dict, so set_dictionary
    // there fails.
    EXPECT_TRUE(list->remove(0));
    EXPECT_EQ(list->get_string(0), L"b");
    EXPECT_FALSE(list->set_dictionary(0, doc->new_dictionary())); // not a "dict"
    list->append_integer(9);
    // After the append the list holds b, c, the comment and 9, so 9 is at index 3 once the list is
    // stored back.
    ASSERT_TRUE(doc->set_array(L"l", list));
    EXPECT_EQ(doc->get_array(L"l")->get_integer(3), 9);
}

TEST(xml_pdoc, lists_after_document_release)
{
    auto doc = new_document();
    auto dict = doc->new_dictionary();
    dict->set_string(L"s", L"kept");
    auto nested = doc->new_dictionary();
    dict->set_dictionary(L"n", nested);
    auto list = doc->new_array();
    // Once the document is released, stores through the lists fail and nested dictionaries are no
    // longer returned, but a string stored earlier still reads back.
    doc.reset();
    EXPECT_FALSE(dict->set_string(L"t", L"x"));
    EXPECT_FALSE(list->append_string(L"x"));
    EXPECT_EQ(dict->get_dictionary(L"n"), nullptr);
    EXPECT_EQ(dict->get_string(L"s"), L"kept");
}

TEST(xml_pdoc, element_operations)
{
    temp_folder folder;
    auto doc = new_document();
    // set_element_string and set_element_integer write a child element named by the key with the
    // value as its text, and replace an existing one, so Title ends as 2. add_element wraps the
    // dictionary's pairs in a new Extra element.
    ASSERT_TRUE(doc->set_element_string(L"Title", L"one"));
    ASSERT_TRUE(doc->set_element_integer(L"Title", 2));
    auto nodes = doc->new_dictionary();
    nodes->set_string(L"k", L"v");
    ASSERT_TRUE(doc->add_element(L"Extra", nodes));
    ASSERT_TRUE(doc->save(folder.file("e.xml")));
    EXPECT_EQ(read_all(folder / "e.xml"), "<?xml version='1.0' encoding='UTF-8'?>\n"
                                              "<root><Title>2</Title><Extra><key>k</key><string>v</string></Extra>"
                                              "</root>");
    // An element name with a space is refused, and nothing is written.
    EXPECT_FALSE(doc->set_element_string(L"bad name", L"x"));
}

TEST(xml_pdoc, create_with_root_name_and_encoding)
{
    temp_folder folder;
    auto doc = vemi::xml::create_pdoc(nullptr);
    // create takes the root element name and the encoding; a root name with a space fails.
    EXPECT_FALSE(doc->create(L"not valid", L"UTF-8"));
    ASSERT_TRUE(doc->create(L"Command", L"ISO-8859-1"));
    doc->set_string(L"k", L"\u00e9");
    // In ISO-8859-1 the plain save writes é as a single byte, and loading turns it back into the
    // same character.
    ASSERT_TRUE(doc->save(folder.file("l.xml")));
    EXPECT_EQ(read_all(folder / "l.xml"), "<?xml version='1.0' encoding='ISO-8859-1'?>\n"
                                              "<Command><key>k</key><string>\xE9</string></Command>");
    auto back = vemi::xml::create_pdoc(nullptr);
    ASSERT_TRUE(back->load(folder.file("l.xml")));
    EXPECT_EQ(back->get_string(L"k"), L"\u00e9");
}

// Every encoding create accepts saves, in that encoding, both ways; a
// character the encoding lacks becomes a character reference.  An encoding
// nothing can write is refused by create.
TEST(xml_pdoc, documents_save_in_the_encoding_they_were_made_with)
{
    struct encoding_case
    {
        const wchar_t* encoding;
        const wchar_t* text;
        std::string expected; // the plain save's bytes
    };
    // Each expected string is a prefix of the plain save. The cases are single-byte code pages,
    // US-ASCII with character references for what it lacks, a multi-byte encoding, and UTF-16BE,
    // where only the first ten bytes are checked.
    const encoding_case cases[] = {
        {L"windows-1252", L"\u20ac\u00e9",
         "<?xml version='1.0' encoding='windows-1252'?>\n<root><key>k</key><string>\x80\xE9</string></root>"},
        {L"ISO-8859-15", L"\u20ac",
         "<?xml version='1.0' encoding='ISO-8859-15'?>\n<root><key>k</key><string>\xA4</string></root>"},
        {L"US-ASCII", L"a\u00e9\u5c71",
         "<?xml version='1.0' encoding='US-ASCII'?>\n<root><key>k</key><string>a&#233;&#23665;</string></root>"},
        {L"Shift_JIS", L"\u5c71",
         "<?xml version='1.0' encoding='Shift_JIS'?>\n<root><key>k</key><string>\x8E\x52</string></root>"},
        {L"UTF-16BE", L"A",
         std::string("\0<\0?\0x\0m\0l", 10)},
    };
    temp_folder folder;
    int n = 0;
    for (const auto& c : cases) {
        // The first 60 expected bytes name the failing case in the report.
        SCOPED_TRACE(std::string(c.expected.substr(0, 60)));
        auto doc = vemi::xml::create_pdoc(nullptr);
        ASSERT_TRUE(doc->create(L"root", c.encoding));
        ASSERT_TRUE(doc->set_string(L"k", c.text));
        const std::string plain = "p" + std::to_string(n) + ".xml";
        const std::string formatted = "f" + std::to_string(n++) + ".xml";
        // Each case writes its own pair of files, p<n>.xml and f<n>.xml, so no save overwrites an
        // earlier one.
        ASSERT_TRUE(doc->save(folder.file(plain)));
        const std::string bytes = read_all(folder / plain);
        EXPECT_EQ(bytes.substr(0, c.expected.size()), c.expected);
        // The formatted save is only checked for success and for writing some bytes; its layout is
        // not compared.
        EXPECT_TRUE(doc->save_formatted(folder.file(formatted), c.encoding));
        EXPECT_FALSE(read_all(folder / formatted).empty());
    }
    auto refused = vemi::xml::create_pdoc(nullptr);
    // A refused create leaves the document without a DOM, and a later create with a known encoding
    // on the same document still succeeds.
    EXPECT_FALSE(refused->create(L"root", L"NO-SUCH-ENCODING-49"));
    EXPECT_FALSE(refused->is_valid());
    EXPECT_TRUE(refused->create(L"root", L"UTF-8"));
}

TEST(xml_pdoc, load_refuses_unsafe_or_broken_input)
{
    temp_folder folder;
    write_all(folder / "secret.txt", "s3cret");
    struct case_t
    {
        const char* name;
        std::string content;
    };
    // A DOCTYPE with an external entity, nested internal entities, an unclosed root, an empty
    // file, and a file larger than max_file_bytes by the length of its root tags each make load
    // fail, and no key a can be read afterwards.
    const case_t cases[] = {
        {"doctype.xml", "<?xml version='1.0'?><!DOCTYPE root [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                        "<root><key>a</key><string>&e;</string></root>"},
        {"entities.xml", "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]><root>&b;</root>"},
        {"broken.xml", "<root><key>a</key>"},
        {"empty.xml", ""},
        {"big.xml", "<root>" + std::string(pdoc::max_file_bytes, ' ') + "</root>"},
    };
    for (const case_t& c : cases)
    {
        write_all(folder / c.name, c.content);
        auto doc = vemi::xml::create_pdoc(nullptr);
        EXPECT_FALSE(doc->load(folder.file(c.name))) << c.name;
        EXPECT_FALSE(doc->has_key(L"a")) << c.name;
    }
    // load also fails for a URL, a device, an empty path and a path that does not exist.
    for (const wchar_t* path : {L"http://127.0.0.1/x.xml", L"/dev/zero", L"", L"/nonexistent/x.xml"})
    {
        auto doc = vemi::xml::create_pdoc(nullptr);
        EXPECT_FALSE(doc->load(path));
    }
}

TEST(xml_pdoc, save_without_path_writes_loaded_file)
{
    temp_folder folder;
    auto doc = load_text(folder, "<root/>");
    doc->set_integer(L"n", 4);
    // An empty path saves to the file the document was loaded from, in.xml written by load_text. A
    // document that was never loaded has no such file, so the same call fails.
    ASSERT_TRUE(doc->save(L""));
    auto back = vemi::xml::create_pdoc(nullptr);
    ASSERT_TRUE(back->load(folder.file("in.xml")));
    EXPECT_EQ(back->get_integer(L"n"), 4);
    EXPECT_FALSE(new_document()->save(L""));
}

TEST(xml_pdoc, application_makers)
{
    temp_folder folder;
    // load_pdoc returns null for a missing file and a new document for an empty path. The longer
    // create_pdoc returns null when the root name is invalid.
    EXPECT_EQ(vemi::xml::load_pdoc(nullptr, folder.file("missing.xml")), nullptr);
    auto made = vemi::xml::load_pdoc(nullptr, L"");
    ASSERT_NE(made, nullptr);
    made->set_string(L"k", L"v");
    ASSERT_TRUE(made->save(folder.file("k.xml")));
    auto loaded = vemi::xml::load_pdoc(nullptr, folder.file("k.xml"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->get_string(L"k"), L"v");
    EXPECT_NE(vemi::xml::create_pdoc(nullptr, L"", L"Command", L"UTF-8"), nullptr);
    EXPECT_EQ(vemi::xml::create_pdoc(nullptr, L"", L"bad name", L"UTF-8"), nullptr);
}

} // namespace

// Long dictionaries keep where their keys stand instead of walking; they
// answer as short ones do: the first key wins, a list out of step (an
// element appended by name) hides the pairs after it from lookups but not
// from stores, and a key renamed through another list over the same nodes
// is found under its new name.
TEST(xml_pdoc, long_dictionaries_answer_as_short_ones)
{
    // Each run is made once with no filler and once with 60 filler pairs ahead of the keys, so
    // both dictionary sizes must give the same answers.
    for (const int filler_pairs : {0, 60}) {
        SCOPED_TRACE(filler_pairs);
        auto doc = new_document();
        auto dict = doc->new_dictionary();
        for (int i = 0; i < filler_pairs; ++i)
            dict->set_string(L"f" + std::to_wstring(i), L"x");
        dict->set_string(L"a", L"1");
        dict->set_string(L"k", L"v");
        EXPECT_EQ(dict->get_string(L"a"), L"1");
        EXPECT_FALSE(dict->has_key(L"zz"));
        dict->set_string(L"a", L"2");
        EXPECT_EQ(dict->get_string(L"a"), L"2");
        ASSERT_TRUE(doc->set_dictionary(L"e", dict));

        // Two lists over the same nodes: a key renamed through one is found
        // by the other under its new name only.
        auto one = doc->get_dictionary(L"e");
        auto other = doc->get_dictionary(L"e");
        // With filler the dictionary's first key element is f0, otherwise a.
        const std::wstring first_key = filler_pairs > 0 ? L"f0" : L"a";
        const std::wstring first_value = filler_pairs > 0 ? L"x" : L"2";
        EXPECT_EQ(other->get_string(first_key), first_value);
        // set_element_string with the name key rewrites the text of the first <key> child, which
        // renames that dictionary's first key.
        ASSERT_TRUE(one->set_element_string(L"key", L"renamed"));
        EXPECT_FALSE(other->has_key(first_key));
        EXPECT_EQ(other->get_string(L"renamed"), first_value);

        // Out of step: the pair stored after a lone element is not found,
        // and a second store replaces its value in place.
        ASSERT_TRUE(other->set_element_string(L"odd", L"x"));
        other->set_string(L"b", L"3");
        EXPECT_FALSE(other->has_key(L"b"));
        other->set_string(L"b", L"4");
        // The walk in pairs lists the lone element's text and the value.
        std::list<std::wstring> keys;
        other->get_keys(keys);
        // In pairs the walk reads renamed, k, the odd element's text paired with b's key, and b's
        // value 4 left in a key's place. That is filler_pairs + 4 entries with 4 last.
        EXPECT_EQ(keys.size(), std::size_t(filler_pairs + 4));
        EXPECT_EQ(keys.back(), L"4");
        EXPECT_EQ(other->get_string(L"k"), L"v");
        // Removing a pair before them keeps them out of step.
        EXPECT_TRUE(other->remove(L"k"));
        EXPECT_FALSE(other->has_key(L"k"));
        EXPECT_EQ(other->get_string(L"b"), L"");
        EXPECT_EQ(other->get_string(L"renamed"), first_value);
        // A repeated key: the first one answers.
        ASSERT_TRUE(doc->load_bytes("<root><key>d</key><dict>" + [&] {
            std::string pairs;
            for (int i = 0; i < filler_pairs; ++i)
                pairs += "<key>f" + std::to_string(i) + "</key><string>x</string>";
            return pairs;
        }() + "<key>dup</key><string>first</string><key>dup</key><string>second</string></dict></root>"));
        auto read = doc->get_dictionary(L"d");
        EXPECT_EQ(read->get_string(L"dup"), L"first");
        read->set_string(L"dup", L"third");
        EXPECT_EQ(read->get_string(L"dup"), L"third");
        keys.clear();
        // The store changed the first dup's value, and get_keys still lists both copies, so there
        // are filler_pairs + 2 keys with dup last.
        read->get_keys(keys);
        EXPECT_EQ(keys.back(), L"dup");
        EXPECT_EQ(keys.size(), std::size_t(filler_pairs + 2));
    }
}
