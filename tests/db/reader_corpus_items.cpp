/*
 * Adds reader cases for entity records, the DICOM printer, the report template and each preference
 * item kind. The record helper gives an item the id "id", writes it, and reads it back through
 * read_entity_record, where a non-null result means success. The preference helper builds an item
 * from its type code with create_preference_item, fills it through a callback that casts to the
 * concrete type, and reads with a fresh item of the same code.
 */
#include "reader_corpus.h"

#include "db/preferences/annotation_set_base.h"
#include "db/preferences/color_lut_base.h"
#include "db/items/dicom_printer_base.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/items/records.h"
#include "db/items/report_base.h"

namespace vemi::test {

// The readers of the item kinds beyond the sets.
std::vector<reader_case> item_reader_cases()
{
    std::vector<reader_case> cases;
    // cases is captured by reference, which works because both helpers are only called before the
    // function returns. make is copied into the valid-form lambda, so it outlives this scope.
    auto record = [&](const char* name, std::function<std::shared_ptr<db::item_base<wchar_t>>()> make) {
        cases.push_back({name,
                         [make](bool swapped) {
                             auto item = make();
                             item->header().id = L"id";
                             return written(*item, swapped);
                         },
                         [](core::blob& blob) { return db::read_entity_record(blob) != nullptr; }});
    };
    record("patient", [] { return db::patient_base::create(); });
    record("study", [] { return db::study_base::create(); });
    record("series", [] { return db::series_base::create(); });
    record("image", [] { return db::image_base::create(); });
    record("report", [] { return db::report_base::create(); });
    // The printer is read with its own read, not read_entity_record.
    cases.push_back({"dicom printer",
                     [](bool swapped) { return written(*db::dicom_printer_base::create(), swapped); },
                     [](core::blob& blob) { return db::dicom_printer_base::create()->read(blob, -1); }});
    record("report template", [] { return db::report_template_base::create(); });
    auto preference = [&](const wchar_t* type, std::function<void(db::preference_item_base<wchar_t>&)> fill) {
        // The label is the code's first two characters, copied one by one into a narrow string.
        cases.push_back({std::string(type, type + 2),
                         [type, fill](bool swapped) {
                             auto item = db::create_preference_item<wchar_t>(type, L"1.0.0.0");
                             fill(*item);
                             return written(*item, swapped);
                         },
                         [type](core::blob& blob) {
                             return db::create_preference_item<wchar_t>(type, L"1.0.0.0")->read(blob, -1);
                         }});
    };
    preference(L"WL", [](auto&) {});
    preference(L"CL", [](auto& item) {
        // A reference dynamic_cast throws std::bad_cast if the factory's item for this code is not
        // of the named type.
        dynamic_cast<db::color_lut_base<wchar_t>&>(item).set_point(50, 1, 2, 3, false);
    });
    preference(L"OT", [](auto& item) { dynamic_cast<db::opacity_table_base<wchar_t>&>(item).set_point(50, 0.5, false); });
    preference(L"CF", [](auto&) {});
    preference(L"AS", [](auto& item) {
        auto& set = dynamic_cast<db::annotation_set_base<wchar_t>&>(item);
        // Clears the modalities, then builds one line holding one content item of each of four
        // kinds.
        set.reset_modalities();
        auto line = db::oannotation_item_base_1_0_0_0<wchar_t>::create();
        line->add_content(db::annotation_content_text_item_base<wchar_t>::create());
        auto tag = db::annotation_content_dicom_tag_item_base<wchar_t>::create();
        tag->set_tag(0x00100010);
        line->add_content(tag);
        line->add_content(db::annotation_content_dynamic_text_item_base<wchar_t>::create(2));
        line->add_content(db::annotation_content_database_item_base<wchar_t>::create(1802));
        // The line goes into container 3 of the "CT" modality.
        set.get_or_add_modality(L"CT")->get_container(3)->add_item(line);
    });
    preference(L"HP", [](auto& item) {
        auto& protocol = dynamic_cast<db::hanging_protocol_base<wchar_t>&>(item);
        protocol.add_criterion(db::hp_criteria_base<wchar_t>::create(L"MODALITY", L"CT"));
        auto layout = protocol.create_layout(L"L");
        layout->set_sync_setting(L"G", 2, 1, 1);
        layout->set_propagation(L"P", 3, {1, 2});
        // A viewport of an unrecognised type, so writing and reading pass through the
        // unknown-viewport path.
        auto viewport = std::make_shared<db::hp_unknown_viewport_base<wchar_t>>();
        viewport->type_name = L"VIEWTYPE_2D";
        layout->get_monitor(1, 0)->set_viewport(0, 0, viewport);
        protocol.add_layout(layout);
    });
    return cases;
}

} // namespace vemi::test
