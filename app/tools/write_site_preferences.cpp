// A build step: writes <folder>/site_user_preferences.cfg, the site
// preference set that the program reads beside itself, so that a fresh
// installation shows the usual image texts and offers the usual window
// presets.  The set holds one annotation set ("AS": a default layout and
// layouts for CT and MR) and the common CT window presets ("WL").  A user's
// own preference file is read first and keeps its items.
//
// Usage: vemi_write_site_preferences <folder>
// Exit 0 when the file was written.

#include "db/preferences/annotation_content_item_base.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/window_level_base.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace vemi;
namespace fs = std::filesystem;

using annotation_set = db::annotation_set_base<wchar_t>;
using modality_pointer = annotation_set::modality_pointer;
using content_pointer = std::shared_ptr<db::annotation_content_item_base<wchar_t>>;

const std::wstring item_version = L"1.0.0.0";

// The text positions around the image.
enum position : int { top_left = 0, top_right = 2, bottom_right = 4, bottom_left = 6 };

content_pointer text(const wchar_t* value)
{
    auto item = db::annotation_content_text_item_base<wchar_t>::create();
    item->set_text(value);
    return item;
}

content_pointer tag(std::uint32_t tag, const wchar_t* description)
{
    auto item = db::annotation_content_dicom_tag_item_base<wchar_t>::create();
    item->set_tag(tag);
    item->set_description(description);
    return item;
}

content_pointer dynamic(std::int32_t code)
{
    return db::annotation_content_dynamic_text_item_base<wchar_t>::create(code);
}

// Appends a line named `name` of the contents to a position of the layout.
void add_line(const modality_pointer& layout, int at, const wchar_t* name, std::initializer_list<content_pointer> parts)
{
    auto line = db::oannotation_item_base_1_0_0_0<wchar_t>::create();
    line->set_name(name);
    for (const auto& part : parts)
        line->add_content(part);
    layout->get_container(at)->add_item(line);
}

// The lines every layout shows: the patient top left, the study and the
// key-image mark top right, the series and image bottom left, the window and
// zoom bottom right.  The file serves every language of the program, so its
// own texts are only abbreviations and units read alike in all of them: the
// birth date stands without a word, under the patient's ID.
void fill_common(const modality_pointer& layout)
{
    add_line(layout, top_left, L"Patient Name", {tag(0x00100010, L"Patient's Name")});
    add_line(layout, top_left, L"Patient ID", {text(L"ID:"), tag(0x00100020, L"Patient ID")});
    add_line(layout, top_left, L"Birth Date", {tag(0x00100030, L"Patient's Birth Date")});
    add_line(layout, top_right, L"Study Date", {tag(0x00080020, L"Study Date")});
    add_line(layout, top_right, L"Study Description", {tag(0x00081030, L"Study Description")});
    add_line(layout, top_right, L"Key Image", {dynamic(3)});
    add_line(layout, bottom_left, L"Series", {text(L"Se:"), tag(0x00200011, L"Series Number")});
    add_line(layout, bottom_left, L"Image", {text(L"Im:"), tag(0x00200013, L"Instance Number")});
    add_line(layout, bottom_right, L"Window", {dynamic(2)});
    add_line(layout, bottom_right, L"Zoom", {dynamic(4)});
}

std::shared_ptr<db::preference_item_base<wchar_t>> make_annotation_set()
{
    auto item = db::create_preference_item<wchar_t>(L"AS", item_version);
    auto set = std::dynamic_pointer_cast<annotation_set>(item);
    if (!set)
        return nullptr;
    set->header().id = L"SITE_IMAGE_TEXTS";
    set->name = L"Image Texts";
    set->description = L"Patient, study, series and image, window and zoom";
    set->reset_modalities();
    fill_common(set->get_default_modality());

    // CT and MR have layouts of their own: the common lines and the slice's
    // acquisition values.
    const auto ct = set->get_or_add_modality(L"CT");
    ct->set_same_as_default(0);
    fill_common(ct);
    add_line(ct, bottom_left, L"Slice Thickness", {text(L"Thk:"), tag(0x00180050, L"Slice Thickness"), text(L"mm")});
    add_line(ct, bottom_left, L"KVP", {tag(0x00180060, L"KVP"), text(L"kV")});

    const auto mr = set->get_or_add_modality(L"MR");
    mr->set_same_as_default(0);
    fill_common(mr);
    add_line(mr, bottom_left, L"Slice Thickness", {text(L"Thk:"), tag(0x00180050, L"Slice Thickness"), text(L"mm")});
    add_line(mr, bottom_left, L"Repetition And Echo Time",
             {text(L"TR:"), tag(0x00180080, L"Repetition Time"), text(L"TE:"), tag(0x00180081, L"Echo Time")});
    return item;
}

struct window_preset
{
    const wchar_t* id;
    const wchar_t* name;
    double center;
    double width;
};

// The common CT windows, in Hounsfield units.
constexpr window_preset ct_windows[] = {
    {L"SITE_CT_BRAIN", L"Brain", 40, 80},
    {L"SITE_CT_SUBDURAL", L"Subdural", 75, 215},
    {L"SITE_CT_STROKE", L"Stroke", 40, 40},
    {L"SITE_CT_LUNG", L"Lung", -600, 1500},
    {L"SITE_CT_MEDIASTINUM", L"Mediastinum", 50, 350},
    {L"SITE_CT_ABDOMEN", L"Abdomen", 50, 400},
    {L"SITE_CT_LIVER", L"Liver", 30, 150},
    {L"SITE_CT_BONE", L"Bone", 400, 1800},
};

std::shared_ptr<db::preference_item_base<wchar_t>> make_window_level(const window_preset& preset)
{
    auto item = db::create_preference_item<wchar_t>(L"WL", item_version);
    auto level = std::dynamic_pointer_cast<db::window_level_base<wchar_t>>(item);
    if (!level)
        return nullptr;
    level->header().id = preset.id;
    level->name = preset.name;
    level->set_center(preset.center);
    level->set_width(preset.width);
    return item;
}

// Writes `set` as `folder`/site_user_preferences.cfg through the preference
// file writer, which writes the user's file: into a scratch folder beside
// the target, then moved under the site file's name.
bool write_site_file(db::wide_preference_set& set, const fs::path& folder)
{
    std::string pattern = (folder / ".site_preferences_XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return false;
    const fs::path scratch = pattern;
    std::error_code error;
    bool written = db::save_preference_set_file(set, scratch);
    if (written) {
        fs::rename(scratch / db::local_preferences_file, folder / db::site_preferences_file, error);
        written = !error;
    }
    fs::remove_all(scratch, error);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    auto set = db::wide_preference_set::create();
    set->name = L"Site";
    auto annotations = make_annotation_set();
    if (!annotations)
        return 3;
    set->groups[L"AS"].push_back(annotations);
    for (const auto& preset : ct_windows) {
        auto level = make_window_level(preset);
        if (!level)
            return 3;
        set->groups[L"WL"].push_back(level);
    }
    const fs::path folder = argv[1];
    std::error_code error;
    fs::create_directories(folder, error);
    if (!write_site_file(*set, folder)) {
        std::fprintf(stderr, "%s: %s could not be written in %s\n", argv[0], db::site_preferences_file, argv[1]);
        return 4;
    }
    return 0;
}
