// A test program around a user's preference file.
//
//   vemi_e2e_window_level_preferences write <folder>
//       writes <folder>/local_user_preferences.cfg holding one active
//       window level "E2E" (id "E2E_WL"), width 500, centre 750, as a user
//       would have made it with the window level editor;
//   vemi_e2e_window_level_preferences display <folder>
//       writes <folder>/local_user_preferences.cfg holding one active colour
//       LUT "E2E Red" (id "E2E_CL", black to red) and one active
//       convolution filter "E2E Smooth" (id "E2E_CF", 3 x 3 ones, divided
//       by 9), as a user would have made them with their editors;
//   vemi_e2e_window_level_preferences texts <folder>
//       writes <folder>/local_user_preferences.cfg holding one active
//       annotation set "E2E Texts" (id "E2E_AS") whose default entry shows
//       the orientation letters and no item;
//   vemi_e2e_window_level_preferences dump <file>
//       reads a preference file with the program's reader and prints the
//       binary form of the window level named "E2E" as hexadecimal bytes;
//   vemi_e2e_window_level_preferences annotations <file>
//       reads a preference file with the program's reader and prints, per
//       annotation set, "set <name> active <0|1>" and one line
//       "item <position> <name>|<label>|<label>..." per item of its
//       default entry;
//   vemi_e2e_window_level_preferences protocols <file>
//       reads a preference file with the program's reader and prints, per
//       hanging protocol, "protocol <name> layouts <count>" and, for each
//       cell of its first layout's first monitor that holds a 2D viewport,
//       "cell <number> " and the line of hp_cell_line.h (synchronization as
//       kept for a layout shown on one monitor);
//   vemi_e2e_window_level_preferences names <file> <kind>
//       prints the names of the file's items of one kind ("WL", "CL" ...)
//       in their order, one a line.
//   vemi_e2e_window_level_preferences entries <file>
//       prints "<type> <id>" for each entry of a preference file as it was
//       written (repeated ids included), one a line.
//
// Exit 0 on success.

#include "core/values/blob.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/window_level_base.h"
#include "tests/e2e_programs/annotation_set_lines.h"
#include "tests/e2e_programs/hp_cell_line.h"
#include "tests/support/preference_file_entries.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::shared_ptr<vemi::db::preference_set_base<wchar_t>> read_set(const char* file)
{
    return vemi::db::load_preference_set_file(std::filesystem::path(file),
                                              [](const std::wstring& type, const std::wstring& version) {
                                                  return vemi::db::create_preference_item<wchar_t>(type, version);
                                              });
}

int print_annotation_sets(const char* file)
{
    const auto set = read_set(file);
    if (!set)
        return 5;
    for (const auto& item : set->groups[L"AS"]) {
        const auto annotations = std::dynamic_pointer_cast<vemi::db::annotation_set_base<wchar_t>>(item);
        if (!annotations)
            continue;
        std::printf("set %s active %d\n", vemi::testing::ascii_text(annotations->name).c_str(),
                    annotations->active ? 1 : 0);
        vemi::testing::print_annotation_items(*annotations);
    }
    return 0;
}

int print_protocols(const char* file)
{
    const auto set = read_set(file);
    if (!set)
        return 5;
    for (const auto& item : set->groups[L"HP"]) {
        const auto protocol = std::dynamic_pointer_cast<vemi::db::hanging_protocol_base<wchar_t>>(item);
        if (!protocol)
            continue;
        const auto& layouts = protocol->get_layouts();
        std::printf("protocol %s layouts %d\n", vemi::testing::ascii_text(protocol->name).c_str(),
                    int(layouts.size()));
        const auto monitor = layouts.empty() ? nullptr : layouts[0]->get_monitor(1, 0);
        const int cells = monitor ? monitor->get_rows() * monitor->get_columns() : 0;
        for (int number = 1; number <= cells; ++number) {
            std::printf("cell %d ", number);
            if (!vemi::testing::print_2D_cell(*layouts[0], number, 1))
                std::printf("-\n");
        }
    }
    return 0;
}

// "names <file> <kind>": the names of the set's items of one kind ("WL",
// "CL" ...), one a line, in the set's order.
int print_names(const char* file, const char* kind)
{
    const auto set = read_set(file);
    if (!set)
        return 5;
    const std::wstring group(kind, kind + std::strlen(kind));
    for (const auto& item : set->groups[group])
        if (item)
            std::printf("%s\n", vemi::testing::ascii_text(item->name).c_str());
    return 0;
}

// "entries <file>": each entry as written, "<type> <id>" a line.
int print_entries(const char* file)
{
    if (!std::filesystem::is_regular_file(file))
        return 5;
    for (const auto& [type, id] : vemi::test::written_preference_entries(file))
        std::printf("%s %s\n", vemi::testing::ascii_text(type).c_str(), vemi::testing::ascii_text(id).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace vemi;
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[1], "names") == 0)) {
        std::fprintf(stderr,
                     "usage: %s write <folder> | display <folder> | dump <file> | annotations <file> | protocols <file> | "
                     "names <file> <kind> | entries <file>\n",
                     argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "write") == 0) {
        auto item = db::create_preference_item<wchar_t>(L"WL", L"1.0.0.0");
        auto level = std::dynamic_pointer_cast<db::window_level_base<wchar_t>>(item);
        if (!level)
            return 3;
        level->header().id = L"E2E_WL";
        level->name = L"E2E";
        level->set_width(500);
        level->set_center(750);
        auto set = db::preference_set_base<wchar_t>::create();
        set->groups[L"WL"].push_back(item);
        return db::save_preference_set_file(*set, std::filesystem::path(argv[2])) ? 0 : 4;
    }
    if (std::strcmp(argv[1], "display") == 0) {
        auto lut_item = db::create_preference_item<wchar_t>(L"CL", L"1.0.0.0");
        auto lut = std::dynamic_pointer_cast<db::color_lut_base<wchar_t>>(lut_item);
        auto filter_item = db::create_preference_item<wchar_t>(L"CF", L"1.0.0.0");
        auto filter = std::dynamic_pointer_cast<db::convolution_filter_base<wchar_t>>(filter_item);
        if (!lut || !filter)
            return 3;
        lut->header().id = L"E2E_CL";
        lut->name = L"E2E Red";
        lut->set_point(255, 255, 0, 0, true);
        filter->header().id = L"E2E_CF";
        filter->name = L"E2E Smooth";
        const double ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
        if (!filter->set_kernel(3, ones, 9))
            return 3;
        auto set = db::preference_set_base<wchar_t>::create();
        set->groups[L"CL"].push_back(lut_item);
        set->groups[L"CF"].push_back(filter_item);
        return db::save_preference_set_file(*set, std::filesystem::path(argv[2])) ? 0 : 4;
    }
    if (std::strcmp(argv[1], "texts") == 0) {
        auto item = db::create_preference_item<wchar_t>(L"AS", L"1.0.0.0");
        auto texts = std::dynamic_pointer_cast<db::annotation_set_base<wchar_t>>(item);
        if (!texts)
            return 3;
        texts->header().id = L"E2E_AS";
        texts->name = L"E2E Texts";
        texts->reset_modalities();
        const auto entry = texts->get_default_modality();
        if (!entry)
            return 3;
        entry->set_orientation(1);
        auto set = db::preference_set_base<wchar_t>::create();
        set->groups[L"AS"].push_back(item);
        return db::save_preference_set_file(*set, std::filesystem::path(argv[2])) ? 0 : 4;
    }
    if (std::strcmp(argv[1], "annotations") == 0)
        return print_annotation_sets(argv[2]);
    if (std::strcmp(argv[1], "protocols") == 0)
        return print_protocols(argv[2]);
    if (std::strcmp(argv[1], "entries") == 0)
        return print_entries(argv[2]);
    if (std::strcmp(argv[1], "names") == 0 && argc > 3)
        return print_names(argv[2], argv[3]);
    if (std::strcmp(argv[1], "dump") == 0) {
        const auto set = read_set(argv[2]);
        if (!set)
            return 5;
        for (const auto& item : set->groups[L"WL"]) {
            if (!item || item->name != L"E2E")
                continue;
            const auto blob = core::blob::create(0, core::blob::default_chunk_size);
            item->write(*blob, -1);
            std::uint32_t left = blob->size();
            for (std::size_t i = 0; i < blob->chunk_count() && left > 0; ++i)
                for (std::uint8_t b : blob->chunk(i)) {
                    if (left == 0)
                        break;
                    std::printf("%02x", b);
                    --left;
                }
            std::printf("\n");
            return 0;
        }
        return 6;
    }
    return 2;
}
