// The DICOM printer editor's logic over a fake control host, and the check
// of a printer's entries that it shares with the print settings.
#include "fake_editor_host.h"

#include "db/items/dicom_printer_base.h"
#include "db/items/dicom_printer_check.h"

namespace vemi::testing {
namespace {

using dp = dicom_printer_1_0_0_0_wnd;

// Builds a printer record with only a header id, a name and a called AE title set; every other
// field keeps whatever create() gives it, which the tests below read as the editor's defaults.
std::shared_ptr<db::dicom_printer_base> named_printer(const std::wstring& id, const std::wstring& name,
                                                      const std::wstring& ae = L"")
{
    auto p = db::dicom_printer_base::create();
    p->header().id = id;
    p->name = name;
    p->called_ae_title = ae;
    return p;
}

// Each test gets a fresh fixture: two printers that already hold the names and AE titles ending in
// 1 and 2, plus the edited record, which is itself in the list so that the name check has to tell
// it apart from the others.
struct printer_fixture
{
    std::shared_ptr<editor_application> app = std::make_shared<editor_application>();
    // The empty name is what makes on_init propose one; id p-9 is unused by the other two records.
    std::shared_ptr<db::dicom_printer_base> edited = named_printer(L"p-9", L"");
    dp::printer_list list = {named_printer(L"p-1", L"Printer 1", L"PRINTSCP1"),
                             named_printer(L"p-2", L"Printer 2", L"PRINTSCP2"), edited};
    // The host sees the list through a raw pointer, so the list must outlive it; the last argument
    // 1 is the case in which OK sends an event, while WithoutNotifyNothingIsBroadcast builds the
    // same host with 0.
    std::shared_ptr<fake_printer_host> host = std::make_shared<fake_printer_host>(app, edited, &list, 1);
};

// With "Printer 1" and "Printer 2" taken, the next free proposal is "Printer 3" with AE title
// "PRINTSCP3"; the name is written into the record by on_init alone, while the AE title only fills
// the edit until OK stores it.
TEST(DicomPrinterEditorLogic, OpensWithProposalsAndTheRecordsValues)
{
    printer_fixture f;
    // "GREY" is not one of the border density choices, so the border button ends up with no
    // selection (-1) and shows nothing; use_max_density 0 clears the check and disables the max
    // edit, while the min edit stays enabled.
    f.edited->border_density = L"GREY";
    f.edited->use_max_density = 0;
    f.host->on_init();
    EXPECT_EQ(f.edited->name, L"Printer 3") << "written at once";
    EXPECT_EQ(f.host->c.texts[dp::name_edit], L"Printer 3");
    EXPECT_EQ(f.host->c.texts[dp::ae_edit], L"PRINTSCP3");
    EXPECT_EQ(f.edited->called_ae_title, L"") << "the AE title is only proposed";
    EXPECT_EQ(f.host->c.texts[dp::port_edit], L"104");
    EXPECT_EQ(f.host->c.texts[dp::host_edit], L"127.0.0.1");
    EXPECT_EQ(f.host->shown(dp::medium_button), L"Blue Film");
    EXPECT_EQ(f.host->shown(dp::magnification_button), L"Bilinear");
    EXPECT_EQ(f.host->shown(dp::priority_button), L"Medium");
    EXPECT_EQ(f.host->shown(dp::film_button), L"14INX17IN");
    EXPECT_EQ(f.host->shown(dp::trim_button), L"No");
    EXPECT_EQ(f.host->get_control_selection(dp::border_button), -1) << "a value outside the list";
    EXPECT_EQ(f.host->shown(dp::empty_button), L"Black");
    EXPECT_EQ(f.host->c.states[dp::use_max_check], 0);
    EXPECT_FALSE(f.host->c.enabled[dp::max_edit]);
    EXPECT_TRUE(f.host->c.enabled[dp::min_edit]);
    EXPECT_EQ(f.host->c.texts[dp::max_edit], L"400");
    EXPECT_EQ(f.host->c.texts[1], L"Printer DICOM Server");
}

// Every case starts from a fresh, initialised fixture, overwrites one control's text and presses
// OK; a refusal must show exactly one message box with a single OK button, put focus on the
// failing control, leave the dialog open (ended -1), send no event and store nothing.
TEST(DicomPrinterEditorLogic, ChecksInOrder)
{
    struct check_case
    {
        int index;
        const wchar_t* text;
        const wchar_t* message; // null: accepted
        int focus;
    };
    // The min and max density edits share this message even though their accepted ranges differ:
    // 70000 is refused for min while 4294967297 is the case tried for max.
    const wchar_t* bad_value = L"This value is not valid (0-65535).";
    // The name compare is case sensitive, so "printer 2" passes beside "Printer 2"; AE titles of
    // 16 characters pass and 17 fail; a host needs exactly four numeric parts of at most 255;
    // ports take 0 to 65535, and an empty, negative or overflowing text fails.
    const check_case cases[] = {
        {dp::name_edit, L"", L"The name must be defined.", dp::name_edit},
        {dp::name_edit, L"Printer 2", L"This name has already been defined.", dp::name_edit},
        {dp::name_edit, L"printer 2", nullptr, -1},
        {dp::ae_edit, L"", L"The AE title must be defined.", dp::ae_edit},
        {dp::ae_edit, L"ABCDEFGHIJKLMNOP", nullptr, -1},
        {dp::ae_edit, L"ABCDEFGHIJKLMNOPQ", L"The AE Title must contain less than 16 characters.", dp::ae_edit},
        {dp::host_edit, L"300.1.1.1", L"The IP Address is not valid.", dp::host_edit},
        {dp::host_edit, L"1.2.3", L"The IP Address is not valid.", dp::host_edit},
        {dp::host_edit, L"1.2.3.4.5", L"The IP Address is not valid.", dp::host_edit},
        {dp::host_edit, L"1.2.3.a", L"The IP Address is not valid.", dp::host_edit},
        {dp::host_edit, L"10.0.0.255", nullptr, -1},
        {dp::port_edit, L"65535", nullptr, -1},
        {dp::port_edit, L"0", nullptr, -1},
        {dp::port_edit, L"65536", L"The port number is not valid (0-65535).", dp::port_edit},
        {dp::port_edit, L"99999999999999999999", L"The port number is not valid (0-65535).", dp::port_edit},
        {dp::port_edit, L"-1", L"The port number is not valid (0-65535).", dp::port_edit},
        {dp::port_edit, L"", L"The port number is not valid (0-65535).", dp::port_edit},
        {dp::min_edit, L"", bad_value, dp::min_edit},
        {dp::min_edit, L"70000", bad_value, dp::min_edit},
        {dp::max_edit, L"", bad_value, dp::max_edit}, // Use Max off changes nothing
        {dp::max_edit, L"4294967297", bad_value, dp::max_edit},
    };
    for (const check_case& c : cases) {
        printer_fixture f;
        // Use Max is turned off so that the max case below shows that the max edit is checked even
        // while it is disabled.
        f.edited->use_max_density = 0;
        f.host->on_init();
        // Writing the fake's text map directly changes the value without going through any change
        // handler, so only on_ok's checks see it.
        f.host->c.texts[c.index] = c.text;
        f.host->on_ok();
        if (c.message) {
            EXPECT_EQ(f.app->messages, std::vector<std::wstring>{c.message}) << c.text;
            EXPECT_EQ(f.app->buttons, std::vector<std::wstring>{L"OK|"});
            EXPECT_EQ(f.host->c.focus, c.focus) << c.text;
            EXPECT_EQ(f.host->c.ended, -1);
            EXPECT_TRUE(f.app->events.empty());
            EXPECT_EQ(f.edited->called_ae_title, L"") << "nothing stored";
        } else {
            EXPECT_TRUE(f.app->messages.empty()) << c.text;
            EXPECT_EQ(f.host->c.ended, 1) << c.text;
        }
    }
}

// The whole OK path: port, medium and orientation changes reach the record, a film selection of -1
// keeps the value already shown, and an unchecked Use Min both disables its edit and stores 0.
TEST(DicomPrinterEditorLogic, OkStoresEverythingAndAnnounces)
{
    printer_fixture f;
    f.edited->border_density = L"GREY";
    f.host->on_init();
    f.host->c.texts[dp::port_edit] = L"11112";
    f.host->select_control(dp::medium_button, 0);      // PAPER
    f.host->select_control(dp::orientation_button, 1); // LANDSCAPE
    f.host->select_control(dp::film_button, -1);       // unselected: kept
    // select_control alone only changes the state; on_check_clicked is what enables or disables
    // the neighbouring min edit.
    f.host->select_control(dp::use_min_check, 0);
    f.host->on_check_clicked(dp::use_min_check);
    EXPECT_FALSE(f.host->c.enabled[dp::min_edit]);
    f.host->on_ok();
    EXPECT_EQ(f.host->c.ended, 1);
    EXPECT_EQ(f.edited->called_ae_title, L"PRINTSCP3");
    EXPECT_EQ(f.edited->port, 11112);
    EXPECT_EQ(f.edited->medium_type, L"PAPER");
    EXPECT_EQ(f.edited->film_orientation, L"LANDSCAPE");
    EXPECT_EQ(f.edited->film_size_id, L"14INX17IN");
    // Because the border button had no selection, OK writes an empty string rather than keeping
    // "GREY".
    EXPECT_EQ(f.edited->border_density, L"") << "an unknown density stores \"\"";
    EXPECT_EQ(f.edited->use_min_density, 0);
    // A single event with id 1812 is sent, carrying the edited item as the first argument and 0 as
    // the second.
    ASSERT_EQ(f.app->events.size(), 1u);
    EXPECT_EQ(f.app->events[0].id, 1812);
    // The address is compared after the cast to item_base<wchar_t>, so the event carries the
    // base-class pointer, which need not be the same address as the dicom_printer_base one.
    EXPECT_EQ(f.app->events[0].a, std::intptr_t(static_cast<db::item_base<wchar_t>*>(f.edited.get())));
    EXPECT_EQ(f.app->events[0].b, 0);
}

TEST(DicomPrinterEditorLogic, WithoutNotifyNothingIsBroadcast)
{
    printer_fixture f;
    // Replacing the host with one built with 0 as its last argument is the only difference from
    // the fixture; OK still ends the dialog with 1.
    f.host = std::make_shared<fake_printer_host>(f.app, f.edited, &f.list, 0);
    f.host->on_init();
    f.host->on_ok();
    EXPECT_EQ(f.host->c.ended, 1);
    EXPECT_TRUE(f.app->events.empty());
}

// parse_printer_number takes decimal digits only: leading zeros are allowed ("00104" gives 104),
// but a sign, inner spaces, an empty text or anything above 65535, however long, fail; the output
// is checked only when the parse succeeds.
TEST(DicomPrinterCheck, NumbersAndOwnName)
{
    struct number_case
    {
        const wchar_t* text;
        bool ok;
        std::uint16_t value;
    };
    const number_case numbers[] = {{L"0", true, 0},      {L"65535", true, 65535}, {L"00104", true, 104},
                                   {L"65536", false, 0}, {L"", false, 0},         {L"1 2", false, 0},
                                   {L"+1", false, 0},    {L"123456789012345678901234567890", false, 0}};
    for (const number_case& c : numbers) {
        std::uint16_t v = 0;
        EXPECT_EQ(db::parse_printer_number(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // A record's own name, found through its matching entry in the list, is not a clash; renaming
    // it to the other record's "Film" is, and with a null list no name check is made at all.
    auto own = named_printer(L"p-1", L"Laser", L"LASER");
    const std::vector<std::shared_ptr<db::dicom_printer_base>> list = {own, named_printer(L"p-2", L"Film")};
    EXPECT_EQ(db::check_dicom_printer(db::entries_of(*own), &list), db::dicom_printer_fault::none);
    db::dicom_printer_entries renamed = db::entries_of(*own);
    renamed.name = L"Film";
    EXPECT_EQ(db::check_dicom_printer(renamed, &list), db::dicom_printer_fault::name_taken);
    EXPECT_EQ(db::check_dicom_printer(renamed, nullptr), db::dicom_printer_fault::none);
}

} // namespace
} // namespace vemi::testing
