// The rules of "Export Options" and "Export Templates" on windows whose
// controls are kept in tables: enabling by format and DICOMDIR, naming
// tokens, size edits, the clamps, the modality templates and the output
// folder.  The real dialogs run in the end-to-end journey.

#include "core/application.h"
#include "core/runtime/file_utils.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "viewer/view2d/export/view_type_2D_export_custom_wnd.h"
#include "viewer/view2d/export/view_type_2D_export_template_wnd.h"
#include "viewer/view2d/view_type_2D_export_info.h"
#include "viewer/view2d/view_type_2D_export_template.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

namespace vemi {
namespace {

// A minimal application for the dialogs: it loads the built-in English localisation table once,
// holds it by value, and answers every status-text request with an empty string. The reference
// that get_localisation_table returns stays valid as long as the application object lives.
class export_dialog_application : public application
{
public:
    export_dialog_application() : table(core::load_builtin_localisation_table(L"EN")) {}
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    localisation_table table;
};

// The controls of a dialog as tables: texts, values of checks, choice lists
// (a choice's value is the position of its text), the radios, enabling and
// showing; the pop-ups answer from a queue.
template <typename Logic>
class table_host final : public Logic
{
public:
    using Logic::Logic;

    void get_control_text(int index, std::wstring& out) override { out = texts[index]; }
    void set_control_text(int index, const std::wstring& text) override { texts[index] = text; }
    // The radio group answers from `radio`. A control with a choice list answers the position of
    // its current text in that list, or -1 when the text is not in it (for example "" or "nothing
    // offered"). Any other index reads `checks`, and map indexing gives 0 for an index never set.
    int get_control_value(int index) override
    {
        if (index == Logic::compression_radios)
            return radio;
        if (const auto list = choices.find(index); list != choices.end()) {
            for (std::size_t i = 0; i < list->second.size(); ++i)
                if (list->second[i] == texts[index])
                    return int(i);
            return -1;
        }
        return checks[index];
    }
    // Mirrors get_control_value. The radio group stores only 0..2 and -1 for anything else. A
    // choice position outside its list empties the text, which then reads back as -1 unless the
    // list holds an empty entry.
    void set_control_value(int index, int value) override
    {
        if (index == Logic::compression_radios)
            radio = value >= 0 && value <= 2 ? value : -1;
        else if (const auto list = choices.find(index); list != choices.end())
            texts[index] = value >= 0 && value < int(list->second.size()) ? list->second[std::size_t(value)] : L"";
        else
            checks[index] = value;
    }
    void enable_control(int index, bool enable) override { enabled[index] = enable; }
    void show_control(int index, bool show) override { shown[index] = show; }
    void add_control_choice(int index, const std::wstring& text) override { choices[index].push_back(text); }
    // Takes the next queued answer. A position inside the list copies that entry into the
    // control's text, as a real pop-up would. A position of -1 or one out of range leaves the text
    // as it was, but it is still returned so the window sees the dismissal.
    int choose_from_popup(int index) override
    {
        const int chosen = next_answer();
        const auto& list = choices[index];
        if (chosen >= 0 && chosen < int(list.size()))
            texts[index] = list[std::size_t(chosen)];
        return chosen;
    }
    // Every list the window offers is recorded before answering. Tests count these lists to tell
    // whether a menu appeared at all.
    int choose_from_list(int, const std::vector<std::wstring>& entries) override
    {
        offered.push_back(entries);
        return next_answer();
    }
    // Tests read 1 here after confirm and 0 after cancel.
    void end_modal(int result) override { ended = result; }

    // Clicks a check box: it turns over, then the window hears of it.
    void click_check(int index)
    {
        // The value turns before the window is told, because the window reads the new state back
        // through get_control_value. Any value other than 1 becomes 1.
        checks[index] = checks[index] == 1 ? 0 : 1;
        this->on_control_clicked(index);
    }
    // Chooses entry `position` (-1: dismisses) of the pop-up of `index`.
    void choose(int index, int position)
    {
        // The answer is queued first, so the choose_from_popup call made by the window's click
        // handler can pop it.
        answers.push_back(position);
        this->on_control_clicked(index);
    }
    // Writes the edit's text and then commits it, as if the edit had lost focus. The window reads
    // the text back through get_control_text.
    void type(int index, const std::wstring& text)
    {
        texts[index] = text;
        this->commit_size_edit(index);
    }

    std::map<int, std::wstring> texts;
    std::map<int, int> checks;
    std::map<int, std::vector<std::wstring>> choices;
    std::map<int, bool> enabled;
    std::map<int, bool> shown;
    // -1 means no radio is selected until the window sets one.
    int radio = -1;
    // Answers are taken in order, one per pop-up or list shown.
    std::deque<int> answers;
    std::vector<std::vector<std::wstring>> offered;
    // Stays -1 until the window ends the modal loop.
    int ended = -1;

private:
    int next_answer()
    {
        // An empty queue acts as a dismissal, so an unexpected menu never picks an entry.
        if (answers.empty())
            return -1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

using custom_host = table_host<view_type_2D_export_custom_wnd>;
using custom = view_type_2D_export_custom_wnd;
using templated = view_type_2D_export_template_wnd;

// Every window in these tests shares one application and one localisation table, built on the
// first call.
std::shared_ptr<export_dialog_application> export_dialog_app()
{
    static const auto app = std::make_shared<export_dialog_application>();
    return app;
}

// on_init fills the controls from `settings`, so the tables can be inspected as soon as this
// returns.
std::shared_ptr<custom_host> open_custom(std::shared_ptr<view_type_2D_export_info> settings)
{
    auto w = std::make_shared<custom_host>(export_dialog_app(), std::move(settings));
    w->on_init();
    return w;
}

// The templated dialog over a database page offering CT, MR and US.
class paged_templated_wnd : public templated
{
public:
    using templated::templated;

protected:
    // A fixed page, so the modality list is "Default" followed by these three, in this order.
    std::vector<std::wstring> page_modalities() override { return {L"CT", L"MR", L"US"}; }
};
using templated_host = table_host<paged_templated_wnd>;

// The folder is the one the output edit shows on opening.
std::shared_ptr<templated_host> open_templated(std::shared_ptr<view_type_2D_export_info> settings,
                                               const std::wstring& folder = L"/data/out")
{
    auto w = std::make_shared<templated_host>(export_dialog_app(), std::move(settings), folder);
    w->on_init();
    return w;
}

// The naming template starts as "PID", so the token controls have one token to remove and ten left
// to add.
std::shared_ptr<view_type_2D_export_info> settings_with(int format, int add_dicomdir, int use_naming)
{
    auto s = create_view_type_2D_export_info();
    s->format = format;
    s->add_dicomdir = add_dicomdir;
    s->use_template_naming = use_naming;
    s->naming_template = L"PID";
    return s;
}

// These four are enabled or disabled together, as the `tokens` column of the rows expects.
constexpr int naming_controls[] = {custom::naming_edit, custom::add_token_button, custom::remove_token_button,
                                   custom::overwrite_check};

TEST(export_dialogs, controls_follow_the_format_and_the_dicomdir)
{
    struct case_row
    {
        int format;
        int add_dicomdir;
        int use_naming;
        bool image;  // "All Frames" on, radios and DICOMDIR off
        bool naming; // the naming check on
        bool tokens; // edit, "+", "X" and Overwrite on
    };
    // Format 0 is DICOM. With a DICOMDIR it disables both the naming check and the token controls.
    // Without one, the naming check is on and the tokens follow use_naming: row {0,0,0} gives
    // naming on and tokens off. The rows treat formats 1, 3 and 7 alike as image formats, with the
    // tokens again following use_naming.
    constexpr case_row rows[] = {
        {0, 1, 1, false, false, false}, {0, 0, 1, false, true, true}, {0, 0, 0, false, true, false},
        {3, 1, 1, true, true, true},    {1, 0, 0, true, true, false}, {7, 1, 1, true, true, true},
    };
    for (const case_row& r : rows) {
        // Labels any failure with its row.
        SCOPED_TRACE(::testing::Message() << "format " << r.format << " dicomdir " << r.add_dicomdir << " naming "
                                        << r.use_naming);
        const auto w = open_custom(settings_with(r.format, r.add_dicomdir, r.use_naming));
        EXPECT_EQ(w->enabled[custom::all_frames_check], r.image);
        EXPECT_EQ(w->enabled[custom::compression_radios], !r.image);
        EXPECT_EQ(w->enabled[custom::dicomdir_check], !r.image);
        EXPECT_EQ(w->enabled[custom::template_naming_check], r.naming);
        for (const int index : naming_controls)
            EXPECT_EQ(w->enabled[index], r.tokens) << index;
        // On screen an image format shows no DICOMDIR; the record keeps it.
        EXPECT_EQ(w->checks[custom::dicomdir_check], r.image ? 0 : r.add_dicomdir);
    }
    // A stored format outside 0..3 shows no choice and is kept at Export.
    const auto odd = open_custom(settings_with(7, 1, 1));
    // 7 is not a position in the format list, so set_control_value leaves the choice text empty.
    EXPECT_EQ(odd->texts[custom::format_choice], L"");
    // Set directly, without a click, because confirm reads the check's value from the table.
    odd->checks[custom::all_frames_check] = 1;
    odd->confirm();
    EXPECT_EQ(odd->get_settings()->format, 7);
    EXPECT_EQ(odd->get_settings()->all_frames, 1);
    EXPECT_EQ(odd->ended, 1);
}

TEST(export_dialogs, png_after_dicom_with_a_dicomdir_enables_naming_and_keeps_the_record)
{
    // DICOM with a DICOMDIR: naming is off even though use_naming is 1.
    const auto w = open_custom(settings_with(0, 1, 1));
    // Changed on the record after on_init, so the check at the end shows that confirm leaves the
    // record's value alone rather than rereading a control.
    w->get_settings()->compression = 2;
    for (const int index : naming_controls)
        EXPECT_FALSE(w->enabled[index]);
    // Position 3 of the format list is PNG. The window reacts at once, without waiting for
    // confirm.
    w->choose(custom::format_choice, 3);
    EXPECT_EQ(w->texts[custom::format_choice], L"PNG");
    for (const int index : naming_controls)
        EXPECT_TRUE(w->enabled[index]) << index;
    // The check shows 0 while the record still holds 1, which the next assertions confirm.
    EXPECT_EQ(w->checks[custom::dicomdir_check], 0);
    EXPECT_FALSE(w->enabled[custom::dicomdir_check]);
    EXPECT_FALSE(w->enabled[custom::compression_radios]);
    EXPECT_EQ(w->get_settings()->add_dicomdir, 1);
    // Exporting as an image format leaves the DICOM options alone...
    w->radio = 0;
    // The radio shows 0, but the format is an image format, so compression stays at the stored 2.
    w->confirm();
    EXPECT_EQ(w->get_settings()->format, 3);
    EXPECT_EQ(w->get_settings()->add_dicomdir, 1);
    EXPECT_EQ(w->get_settings()->compression, 2);
    // ...and DICOM leaves "All Frames" alone.
    auto s = settings_with(2, 0, 0);
    s->all_frames = 1;
    const auto d = open_custom(s);
    // Position 0 switches to DICOM. The "All Frames" check is then cleared, yet the stored 1
    // survives confirm.
    d->choose(custom::format_choice, 0);
    d->checks[custom::all_frames_check] = 0;
    d->confirm();
    EXPECT_EQ(s->format, 0);
    EXPECT_EQ(s->all_frames, 1);
}

TEST(export_dialogs, tokens_are_offered_in_table_order_and_cut_at_the_last_underscore)
{
    // An empty template leaves all 11 tokens unused. "PID_MOD" uses two, which leaves 9.
    EXPECT_EQ(list_unused_naming_tokens(L"").size(), 11u);
    EXPECT_EQ(list_unused_naming_tokens(L"PID_MOD").size(), 9u);
    EXPECT_EQ(list_unused_naming_tokens(L"PID_MOD").front(), 2); // STDATE
    // Only the text after the last underscore goes. A single token leaves an empty template.
    EXPECT_EQ(remove_last_naming_token(L"PID_MOD_STDATE"), L"PID_MOD");
    EXPECT_EQ(remove_last_naming_token(L"PID"), L"");

    auto s = settings_with(1, 0, 1);
    s->naming_template.clear();
    const auto w = open_custom(s);
    // The first menu offers all 11 tokens, with "Patient ID" first, so position 0 adds PID.
    w->answers = {0};
    w->on_control_clicked(custom::add_token_button);
    ASSERT_EQ(w->offered.size(), 1u);
    EXPECT_EQ(w->offered[0].size(), 11u);
    EXPECT_EQ(w->offered[0][0], L"Patient ID");
    w->answers = {0}; // "Modality", now first of the unused
    // The second token is joined with "_" and written both to the record and to the edit.
    w->on_control_clicked(custom::add_token_button);
    EXPECT_EQ(w->offered[1].size(), 10u);
    EXPECT_EQ(w->offered[1][0], L"Modality");
    EXPECT_EQ(s->naming_template, L"PID_MOD");
    EXPECT_EQ(w->texts[custom::naming_edit], L"PID_MOD");
    // A dismissed menu still counts as offered (9 entries), but the template is unchanged.
    w->answers = {-1};
    w->on_control_clicked(custom::add_token_button);
    EXPECT_EQ(w->offered[2].size(), 9u);
    EXPECT_EQ(s->naming_template, L"PID_MOD");
    // Two removals step "PID_MOD" to "PID" and then to the empty template.
    w->on_control_clicked(custom::remove_token_button);
    EXPECT_EQ(s->naming_template, L"PID");
    w->on_control_clicked(custom::remove_token_button);
    EXPECT_EQ(w->texts[custom::naming_edit], L"");

    // Every token in the template: "+" shows no menu.
    s->naming_template = L"PID_MOD_STDATE_STTIME_STID_ACCNUM_SRNUM_INSTNUM_STUID_SRUID_SOP";
    w->on_control_clicked(custom::add_token_button);
    // Still 3 recorded lists: choose_from_list was not called for this click.
    EXPECT_EQ(w->offered.size(), 3u);
}

TEST(export_dialogs, a_typed_size_outside_16_to_4096_restores_the_stored_one)
{
    struct case_row
    {
        const wchar_t* typed;
        int stored; // the width afterwards (from 300)
        const wchar_t* shown;
    };
    // The width starts at 300. Only 16..4096 inclusive is taken, ends included. Anything else,
    // including empty, non-numeric, negative and overflowing text, puts 300 back in both the
    // template and the edit. For example, "5000" stores 300 and shows "300".
    constexpr case_row rows[] = {
        {L"640", 640, L"640"},  {L"5000", 300, L"300"}, {L"15", 300, L"300"}, {L"-20", 300, L"300"},
        {L"", 300, L"300"},     {L"abc", 300, L"300"},  {L"99999999999", 300, L"300"},
        {L"4096", 4096, L"4096"}, {L"16", 16, L"16"},   {L"300", 300, L"300"},
    };
    for (const case_row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "typed \"" << ::testing::PrintToString(std::wstring(r.typed)) << "\"");
        auto s = create_view_type_2D_export_info();
        auto t = create_view_type_2D_export_template();
        t->width = t->height = 300;
        s->templates.push_back(t);
        // The edits act on t, the only template the settings hold.
        const auto w = open_custom(s);
        w->type(custom::width_edit, r.typed);
        EXPECT_EQ(t->width, r.stored);
        EXPECT_EQ(w->texts[custom::width_edit], r.shown);
        // The height follows the same rule as the width.
        w->type(custom::height_edit, r.typed);
        EXPECT_EQ(t->height, r.stored);
    }
}

TEST(export_dialogs, the_size_choice_shows_the_edits_only_for_fix)
{
    const auto w = open_custom(create_view_type_2D_export_info());
    EXPECT_FALSE(w->shown[custom::width_edit]);
    // Position 2 shows the width edit, the "x" label and the height edit.
    w->choose(custom::size_choice, 2);
    for (const int index : {custom::width_edit, custom::size_x_label, custom::height_edit})
        EXPECT_TRUE(w->shown[index]);
    // A dismissal leaves the choice text, and with it the shown edits, as they were.
    w->choose(custom::size_choice, -1);
    EXPECT_TRUE(w->shown[custom::width_edit]);
    // Position 1 hides the size edits again.
    w->choose(custom::size_choice, 1);
    EXPECT_FALSE(w->shown[custom::height_edit]);
}

TEST(export_dialogs, export_clamps_the_template_and_keeps_only_the_default)
{
    auto s = create_view_type_2D_export_info();
    auto ct = create_view_type_2D_export_template();
    ct->name = L"CT";
    s->templates.push_back(ct);
    const auto w = open_custom(s);
    // The settings held only "CT", so opening the window added an unnamed default template.
    ASSERT_EQ(s->templates.size(), 2u); // the default was added
    const auto t = w->get_current_template();
    EXPECT_TRUE(t->name.empty());
    // Texts that are not in their lists read as -1 through get_control_value. The test expects
    // each to come out as the value asserted below.
    w->texts[custom::source_choice] = L"nothing offered";
    w->texts[custom::filter_choice] = L"";
    w->texts[custom::font_size_choice] = L"13";
    // 70000 is outside 16..4096, and the test expects the width to come out as 256.
    w->texts[custom::width_edit] = L"70000";
    w->checks[custom::dicom_overlays_check] = 1;
    w->confirm();
    // Confirm drops "CT" and keeps only the default template, the same object the window was
    // editing.
    EXPECT_EQ(s->templates.size(), 1u);
    EXPECT_EQ(s->templates.front(), t);
    EXPECT_EQ(t->source, 0);
    EXPECT_EQ(t->filter, 0);
    EXPECT_EQ(t->font_size, 255);
    EXPECT_EQ(t->width, 256);
    EXPECT_TRUE(t->dicom_overlays);
    EXPECT_EQ(w->ended, 1);
    // A cancel after confirm ends the modal loop again, this time with 0.
    w->cancel();
    EXPECT_EQ(w->ended, 0);
}

TEST(export_dialogs, a_modality_starts_as_the_default_and_gets_its_own_values)
{
    auto s = create_view_type_2D_export_info();
    const auto w = open_templated(s);
    // With no templates at all, opening the window makes the unnamed default.
    ASSERT_EQ(s->templates.size(), 1u); // the default, made on opening
    EXPECT_EQ(w->get_modality_list(), (std::vector<std::wstring>{L"Default", L"CT", L"MR", L"US"}));
    // The default template cannot be "same as default", so the check is hidden.
    EXPECT_FALSE(w->shown[templated::same_as_default_check]);
    EXPECT_EQ(w->texts[templated::modality_choice], L"Default");
    // The default template gets linear filtering and 8..: shown for CT while
    // it is the same as the default.
    w->choose(templated::filter_choice, 1);
    // Position 1 of the modality list is CT. Its new template starts as "same as default", showing
    // the default's values with the controls disabled.
    w->choose(templated::modality_choice, 1);
    const auto ct = w->get_current_template();
    EXPECT_EQ(ct->name, L"CT");
    EXPECT_EQ(ct->same_as_default, 1);
    EXPECT_TRUE(w->shown[templated::same_as_default_check]);
    EXPECT_EQ(w->checks[templated::same_as_default_check], 1);
    EXPECT_EQ(w->texts[templated::filter_choice], L"Linear");
    EXPECT_FALSE(w->enabled[templated::filter_choice]);
    // Off: the controls show CT's own values, those of a new template.
    w->click_check(templated::same_as_default_check);
    EXPECT_TRUE(w->enabled[templated::filter_choice]);
    EXPECT_EQ(w->texts[templated::filter_choice], L"Nearest");
    EXPECT_EQ(w->texts[templated::width_edit], L"256");
    EXPECT_EQ(w->texts[templated::font_size_choice], L"8");
    // CT's own settings survive a visit to other modalities.
    w->choose(templated::source_choice, 3);
    // MR, then US, then back to CT. Each switch reloads the controls from that modality's
    // template.
    w->choose(templated::modality_choice, 2);
    w->choose(templated::modality_choice, 3);
    w->choose(templated::modality_choice, 1);
    EXPECT_EQ(w->texts[templated::source_choice], L"No Image");
    EXPECT_EQ(ct->source, 3);
    // OK drops MR and US (same as default), keeps CT.
    w->confirm();
    std::set<std::wstring> names;
    for (const auto& t : s->templates)
        names.insert(t->name);
    EXPECT_EQ(names, (std::set<std::wstring>{L"", L"CT"}));
    EXPECT_EQ(w->ended, 1);
    EXPECT_FALSE(ct->dicom_overlays);
}

TEST(export_dialogs, same_as_default_keeps_the_shown_values_until_ok_drops_the_template)
{
    auto s = create_view_type_2D_export_info();
    const auto w = open_templated(s);
    w->choose(templated::modality_choice, 1);
    // The check turns off, so the edits below act on CT's own template.
    w->click_check(templated::same_as_default_check); // CT's own values
    w->choose(templated::size_choice, 2);
    w->type(templated::width_edit, L"640");
    const auto ct = w->get_current_template();
    // Turning the check back on keeps CT's own size and width on its record. The controls switch
    // back to the default's values.
    w->click_check(templated::same_as_default_check); // back to the default
    EXPECT_EQ(ct->same_as_default, 1);
    EXPECT_EQ(ct->size_mode, 2);
    EXPECT_EQ(ct->width, 640);
    EXPECT_EQ(w->texts[templated::width_edit], L"256"); // the default's, disabled
    EXPECT_FALSE(w->enabled[templated::width_edit]);
    // CT is "same as default" again, so confirm drops it despite its own values.
    w->confirm();
    ASSERT_EQ(s->templates.size(), 1u);
    EXPECT_TRUE(s->templates.front()->name.empty());
}

TEST(export_dialogs, the_output_folder_is_chosen_or_cleared)
{
    // Returns a set answer and records the folder it was started from. An empty answer stands for
    // a cancelled chooser.
    class fixed_chooser final : public folder_chooser
    {
    public:
        std::wstring choose_folder(const std::wstring&, const std::wstring& initial,
                                   const std::shared_ptr<wnd>&) override
        {
            started_at = initial;
            return answer;
        }
        std::wstring answer;
        std::wstring started_at;
    };
    const auto chooser = std::make_shared<fixed_chooser>();
    // The chooser is installed for all code, so it is removed again at the end of the test.
    set_folder_chooser(chooser);
    const auto w = open_templated(create_view_type_2D_export_info(), L"/data/out");
    EXPECT_EQ(w->texts[templated::output_edit], L"/data/out");
    w->on_control_clicked(templated::browse_button); // cancelled
    EXPECT_EQ(chooser->started_at, L"/data/out");
    EXPECT_EQ(w->get_output_folder(), L"/data/out");
    chooser->answer = L"/data/other";
    w->on_control_clicked(templated::browse_button);
    EXPECT_EQ(w->texts[templated::output_edit], L"/data/other");
    // Clearing empties the edit, and confirm keeps the empty folder.
    w->on_control_clicked(templated::clear_folder_button);
    w->confirm();
    EXPECT_EQ(w->get_output_folder(), L"");
    EXPECT_EQ(w->texts[templated::output_edit], L"");
    set_folder_chooser(nullptr);
}

TEST(export_dialogs, without_a_database_page_only_the_default_is_offered)
{
    // The plain templated window, with no page of modalities.
    auto w = std::make_shared<table_host<templated>>(export_dialog_app(), create_view_type_2D_export_info(), L"");
    w->on_init();
    EXPECT_EQ(w->get_modality_list(), (std::vector<std::wstring>{L"Default"}));
    // The source list is filled with 4 entries even without a page.
    EXPECT_EQ(w->choices[templated::source_choice].size(), 4u);
    // Position 1 is out of range in a one-entry list, so the pop-up leaves the text and the
    // default stays current.
    w->choose(templated::modality_choice, 1); // nothing there: nothing changes
    EXPECT_TRUE(w->get_current_template()->name.empty());
}

} // namespace
} // namespace vemi
