// The character-set confirmation: the popup's names, the choice by command
// and the exact-name confirmation.

#include "page_test_support.h"

#include "database/page/odatabase_page_type_confirm_charset_wnd.h"
#include "dicom/dicom_charset.h"
#include "dicom/dicom_manager.h"

#include <gtest/gtest.h>

#include <map>

namespace vemi::page_testing {
namespace {

// The test window keeps item texts in a map and collects what tell() would show, so the tests can
// read both.
class items_charset_wnd : public odatabase_page_type_confirm_charset_wnd
{
public:
    using odatabase_page_type_confirm_charset_wnd::odatabase_page_type_confirm_charset_wnd;
    std::wstring get_item_text(int item) override { return items[item]; }
    void set_item_text(int item, const std::wstring& text) override { items[item] = text; }
    void set_text(const std::wstring& text) override { title = text; }
    std::map<int, std::wstring> items;
    std::wstring title;
    std::vector<std::wstring> told;

protected:
    void tell(const std::wstring& text) override { told.push_back(text); }
};

struct charset_sample
{
    std::shared_ptr<page_application> app = make_application();
    std::shared_ptr<items_charset_wnd> window;
    charset_sample()
    {
        // The DICOM manager is put on the application before the window is built with it.
        app->dicom = create_dicom_manager(app);
        window = std::make_shared<items_charset_wnd>(app);
    }
};

TEST(confirm_charset, popup_lists_the_thirteen_names_in_order)
{
    charset_sample s;
    const auto names = s.window->charset_names();
    // There are thirteen names, from "Default" first to "Unicode" last.
    ASSERT_EQ(names.size(), 13u);
    EXPECT_EQ(names[0], L"Default");
    EXPECT_EQ(names[1], L"Latin Alphabet No. 1");
    EXPECT_EQ(names[12], L"Unicode");
}

TEST(confirm_charset, command_47003_picks_the_fourth_name)
{
    charset_sample s;
    // Command 47003 picks index 3. The ids 46999, 0 and 47013 (which would be index 13, one past
    // the last name) leave the pick unchanged.
    s.window->choose(47003);
    const auto names = s.window->charset_names();
    EXPECT_EQ(s.window->items[odatabase_page_type_confirm_charset_wnd::charset_item], names[3]);
    for (int stale : {46999, 47013, 0})
        s.window->choose(stale);
    EXPECT_EQ(s.window->items[odatabase_page_type_confirm_charset_wnd::charset_item], names[3]);
    // Confirming the picked name returns 1 and stores the matching set.
    ASSERT_EQ(s.window->confirm(), 1);
    ASSERT_TRUE(s.window->chosen_charset);
    EXPECT_EQ(s.window->chosen_charset->name, names[3]);
}

TEST(confirm_charset, texts_and_the_suggested_set)
{
    charset_sample s;
    const dicom_charset* latin = s.app->dicom->find_charset(L"LATIN1");
    ASSERT_TRUE(latin);
    s.window->message = L"Confirm";
    s.window->info1 = L"Name: X";
    // On init, the suggested set's name is put in the charset item.
    s.window->suggested_charset = latin;
    s.window->on_init();
    EXPECT_EQ(s.window->title, L"Character set confirmation");
    EXPECT_EQ(s.window->items[odatabase_page_type_confirm_charset_wnd::label_item], L"Character set to use");
    EXPECT_EQ(s.window->items[odatabase_page_type_confirm_charset_wnd::message_item], L"Confirm");
    EXPECT_EQ(s.window->items[odatabase_page_type_confirm_charset_wnd::info1_item], L"Name: X");
    EXPECT_EQ(s.window->items[odatabase_page_type_confirm_charset_wnd::charset_item], latin->name);
}

TEST(confirm_charset, confirmation_needs_an_exact_name)
{
    struct row
    {
        const wchar_t* text;
        int answer;
        std::size_t told;
    };
    // An empty text is refused with a message. A name differing only in case or by a trailing
    // space is refused silently. Only the exact name returns 1.
    for (const row r : {row{L"", 0, 1}, row{L"latin alphabet no. 1", 0, 0}, row{L"Latin Alphabet No. 1 ", 0, 0},
                        row{L"Latin Alphabet No. 1", 1, 0}}) {
        charset_sample s;
        s.window->items[odatabase_page_type_confirm_charset_wnd::charset_item] = r.text;
        // The text's length is streamed so a failing row can be told apart.
        EXPECT_EQ(s.window->confirm(), r.answer) << std::wstring(r.text).size();
        EXPECT_EQ(s.window->told.size(), r.told);
        if (r.told) {
            EXPECT_EQ(s.window->told[0], L"Please select one character set.");
        }
        // chosen_charset is set only when the confirmation succeeds.
        EXPECT_EQ(s.window->chosen_charset != nullptr, r.answer == 1);
    }
}

} // namespace
} // namespace vemi::page_testing
