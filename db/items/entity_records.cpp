/*
 * Builds one-line descriptions of patient, study, series and image records, finds a record's
 * ancestors, finds the source node that a record tree came from, and compares two records'
 * headers. All of these move through item_base links: descriptions go down through lone children,
 * while the ancestor and source lookups go up through first parents. The kind number is checked
 * before each dynamic_cast, and a failed cast gives an empty text.
 */
#include "db/items/entity_records.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "db/items/records.h"

#include <list>

namespace vemi::db {

namespace {

// Gives the placeholder for an empty field, e.g. "unnamed" for a missing description.
std::wstring or_text(const std::wstring& value, const wchar_t* missing)
{
    return value.empty() ? std::wstring(missing) : value;
}

std::wstring describe_study(const study_base& study)
{
    return L"(Study) Description: " + or_text(study.description, L"unnamed") + L" | Study ID: " +
           or_text(study.study_id, L"undefined");
}

std::wstring describe_series(const series_base& series)
{
    return L"(Series) Description: " + or_text(series.description, L"unnamed") + L" | Series Number: " +
           or_text(series.series_number, L"undefined");
}

std::wstring describe_image(const image_base& image)
{
    std::wstring text;
    // -1 marks an unknown instance number; then only "UID: <id>" is written, otherwise "Instance:
    // 5 | UID: <id>".
    if (image.instance_number != -1)
        text = L"Instance: " + std::to_wstring(image.instance_number) + L" | ";
    return text + L"UID: " + image.header().id;
}

// The record's only child when it has exactly one and it is of `kind`.
template <class T>
const T* only_child(const entity_record& record, std::int32_t kind)
{
    // The count, null and kind checks come before the cast, so a patient with two studies, or an
    // empty child slot, stops the descent.
    if (record.children().size() != 1 || !record.children().front() || record.children().front()->kind() != kind)
        return nullptr;
    return dynamic_cast<const T*>(record.children().front().get());
}

} // namespace

std::wstring describe_entity(const std::shared_ptr<entity_record>& record, bool with_children)
{
    if (!record)
        return {};
    switch (record->kind()) {
    case item_kind::patient: {
        std::wstring text = L"Patient ID: " + record->header().id;
        // Without children only the id part is returned; with them the text grows one level at a
        // time.
        if (!with_children)
            return text;
        const auto* study = only_child<study_base>(*record, item_kind::study);
        // Each level stops the text when it lacks exactly one child of the next kind, e.g. patient
        // → one study → two series yields the patient and study parts only.
        if (!study)
            return text;
        text += L" | " + describe_study(*study);
        const auto* series = only_child<series_base>(*study, item_kind::series);
        if (!series)
            return text;
        text += L" | " + describe_series(*series);
        if (const auto* image = only_child<image_base>(*series, item_kind::image))
            text += L" | " + describe_image(*image);
        return text;
    }
    case item_kind::study: {
        const auto* study = dynamic_cast<const study_base*>(record.get());
        if (!study)
            return {};
        std::wstring text = describe_study(*study);
        // The patient id is appended only when the parent is a patient; a study with no parent or
        // another parent gets its own description alone.
        const auto parent = record->get_parent();
        if (parent && parent->kind() == item_kind::patient)
            text += L" | Patient ID: " + parent->header().id;
        return text;
    }
    case item_kind::series: {
        const auto* series = dynamic_cast<const series_base*>(record.get());
        return series ? describe_series(*series) : std::wstring();
    }
    case item_kind::image: {
        const auto* image = dynamic_cast<const image_base*>(record.get());
        return image ? describe_image(*image) : std::wstring();
    }
    default:
        return {};
    }
}

void get_entity_ancestors(const std::shared_ptr<entity_record>& record, std::shared_ptr<entity_record>& patient,
                          std::shared_ptr<entity_record>& study, std::shared_ptr<entity_record>& series,
                          std::shared_ptr<entity_record>& image)
{
    // All four outputs are cleared first, so a reused output never keeps a value from an earlier
    // call.
    patient.reset();
    study.reset();
    series.reset();
    image.reset();
    if (!record)
        return;
    switch (record->kind()) {
    case item_kind::patient:
        patient = record;
        break;
    case item_kind::study:
        study = record;
        break;
    case item_kind::series:
        series = record;
        break;
    case item_kind::image:
        image = record;
        break;
    default:
        return;
    }
    // The climb uses first parents only and stops at the first missing link: an image without a
    // parent leaves series, study and patient empty. Parents are stored without checking their
    // kind.
    if (image)
        series = image->get_parent();
    if (series)
        study = series->get_parent();
    if (study)
        patient = study->get_parent();
}

std::shared_ptr<node> find_source_node_of_entity(const std::shared_ptr<application>& app, const std::wstring& key,
                                                 const std::shared_ptr<entity_record>& record)
{
    if (!app || !record)
        return nullptr;
    // Walks up to the tree's root, whose pair1_text names the source the tree belongs to.
    std::shared_ptr<entity_record> root = record;
    while (auto parent = root->get_parent())
        root = std::move(parent);
    const std::wstring& source = root->header().pair1_text;
    if (source.empty())
        return nullptr;
    const auto nodes = app->get_node_manager();
    if (!nodes)
        return nullptr;
    std::list<std::shared_ptr<node>> found;
    nodes->find_nodes_by_source_uid(nullptr, source, found);
    // A single match is returned whatever the key; with several matches only an empty key selects,
    // and it takes the first in the list.
    if (found.size() == 1)
        return found.front();
    // The node text of every node type of this program is empty.
    if (!found.empty() && key.empty())
        return found.front();
    // Reached with no match, or with several matches and a non-empty key.
    return nullptr;
}

int compare_entity_records(const std::shared_ptr<entity_record>& a, const std::shared_ptr<entity_record>& b)
{
    // Both records are dereferenced directly, so both must be non-empty.
    const auto& x = a->header();
    const auto& y = b->header();
    // The field mask and the second pair are left out, so copies of one entity holding different
    // optional groups still compare as 1.
    return x.kind == y.kind && x.type == y.type && x.version == y.version && x.pair1_value == y.pair1_value &&
                   x.pair1_text == y.pair1_text && x.id == y.id && x.value == y.value
               ? 1
               : 0;
}

} // namespace vemi::db
