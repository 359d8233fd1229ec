// What the annotation set editor leaves in its item: after OK the set
// writes the golden bytes built from the layout, saves to the same file as
// a hand-built equal set, and vemi-render draws an image with the saved file
// exactly as with the hand-built one, with text only in the edited position
// (the tool opens a file without database records: the patient's name
// comes from the DICOM tag beside the database field).
#include "annotation_fixture.h"

#include "db/byte_builder.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace vemi::testing {
namespace {

std::vector<char> bytes_of_file(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using tool_run = test::command_result;

tool_run run_render(const std::string& arguments)
{
    return test::run_command_with_status("QT_QPA_PLATFORM=offscreen '" VEMI_RENDER_TOOL "' " + arguments + " 2>&1");
}

// A 64 x 64 CT image of patient "Doe^Jane" written by pydicom.
const char* const write_image = R"(
import sys
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.2'
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = Dataset()
ds.file_meta = meta
ds.is_little_endian = True
ds.is_implicit_VR = False
ds.SOPClassUID = meta.MediaStorageSOPClassUID
ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
ds.Modality = 'CT'
ds.PatientName = 'Doe^Jane'
ds.PatientID = 'P1'
ds.StudyInstanceUID = generate_uid()
ds.SeriesInstanceUID = generate_uid()
ds.Rows, ds.Columns = 64, 64
ds.SamplesPerPixel = 1
ds.PhotometricInterpretation = 'MONOCHROME2'
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
ds.PixelData = bytes((x * 4) % 256 for y in range(64) for x in range(64))
ds.save_as(sys.argv[1], write_like_original=False)
)";

TEST(AnnotationSetBytes, ConfirmedSetWritesItsLayoutAndDrawsAsAHandBuiltOne)
{
    // Through the editor: name, comment, an item at the top left with the
    // patient's name, the orientation labels off, OK.
    auto app = std::make_shared<annotation_application>();
    auto set = new_annotation_set(L"as-7", L"New");
    auto editor = std::make_shared<fake_annotation_host>(app, set, nullptr);
    editor->on_init();
    editor->add_annotation_item(0);
    const auto menu = editor->build_content_menu(annotation_set_wnd::add_mode);
    menu->get_item(1)->get_sub_menu()->get_item(2)->execute(); // Database > Name
    menu->get_item(0)->execute(); // Add DICOM Tag: the picker answers (0010,0010)
    editor->checks[annotation_set_wnd::orientation_check] = 0;
    editor->on_orientation_clicked();
    editor->texts[annotation_set_wnd::name_edit] = L"Top";
    editor->texts[annotation_set_wnd::comment_edit] = L"Patient";
    editor->checks[annotation_set_wnd::active_check] = 1;
    editor->on_ok();
    ASSERT_EQ(editor->ended, 1);

    test::byte_builder payload;
    payload.i32(1).text("Default").i32(1).i32(1).i32(0); // entry, mark, same as default, orientation
    payload.i32(1).text("Annotation").i32(2).i32(3).i32(1802).i32(1).text("Patient's Name").i32(0x00100010);
    for (int p = 1; p < 8; ++p)
        payload.i32(0);
    const auto expected = test::byte_builder()
                              .header(6, "as-7", "AS", "1.0.0.0", -1)
                              .text("Top")
                              .i32(1)
                              .text("Patient")
                              .i32(-1)
                              .u8(0)
                              .sized(payload.bytes)
                              .bytes;
    EXPECT_EQ(test::written(*set), expected);

    // The same set built by hand.
    auto by_hand = new_annotation_set(L"as-7", L"Top");
    by_hand->description = L"Patient";
    by_hand->reset_modalities();
    by_hand->get_default_modality()->set_orientation(0);
    auto line = annotation_line(L"Annotation");
    line->add_content(db::annotation_content_database_item_base<wchar_t>::create(1802));
    auto tag = db::annotation_content_dicom_tag_item_base<wchar_t>::create();
    tag->set_tag(0x00100010);
    tag->set_description(L"Patient's Name");
    line->add_content(tag);
    by_hand->get_default_modality()->get_container(0)->add_item(line);

    test::temp_folder edited_folder;
    test::temp_folder hand_folder;
    for (auto [item, folder] : {std::pair{set, &edited_folder}, std::pair{by_hand, &hand_folder}}) {
        auto prefs = db::preference_set_base<wchar_t>::create();
        prefs->groups[L"AS"].push_back(item);
        ASSERT_TRUE(db::save_preference_set_file(*prefs, folder->path()));
    }
    const auto saved = bytes_of_file(edited_folder.path() / db::local_preferences_file);
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(saved, bytes_of_file(hand_folder.path() / db::local_preferences_file));
    const auto back = db::load_preference_set_file(edited_folder.path() / db::local_preferences_file,
                                                   [](const std::wstring& type, const std::wstring& version) {
                                                       return db::create_preference_item<wchar_t>(type, version);
                                                   });
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->groups[L"AS"].size(), 1u);
    EXPECT_EQ(test::written(*back->groups[L"AS"][0]), expected);

    // Drawn with each file: the same pixels; text only at the top left.
    test::temp_folder work;
    {
        std::ofstream py(work.path() / "image.py");
        py << write_image;
    }
    const std::string image = (work.path() / "ct.dcm").string();
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + (work.path() / "image.py").string() + "' '" + image + "'").c_str()),
              0);
    const auto render = [&](const test::temp_folder& prefs, const char* png) {
        return run_render("'" + image + "' -o '" + (work.path() / png).string() + "' --size 300x240 --prefs '" +
                          (prefs.path() / db::local_preferences_file).string() + "' --print-overlays");
    };
    const tool_run edited_run = render(edited_folder, "edited.png");
    const tool_run hand_run = render(hand_folder, "hand.png");
    ASSERT_EQ(edited_run.status, 0) << edited_run.output;
    ASSERT_EQ(hand_run.status, 0) << hand_run.output;
    EXPECT_EQ(edited_run.output, hand_run.output);
    EXPECT_EQ(bytes_of_file(work.path() / "edited.png"), bytes_of_file(work.path() / "hand.png"));
    int lines = 0;
    std::istringstream in(edited_run.output);
    std::string word;
    while (in >> word)
        if (word == "box") {
            int position = -1;
            in >> position;
            EXPECT_EQ(position, 0) << edited_run.output;
            ++lines;
        }
    EXPECT_EQ(lines, 1) << edited_run.output;
    EXPECT_NE(edited_run.output.find("Doe"), std::string::npos) << edited_run.output;
}

} // namespace
} // namespace vemi::testing
