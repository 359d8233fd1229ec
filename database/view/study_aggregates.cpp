/*
 * Recounts what a study and a series show from their loaded children, and builds wildcard filter
 * patterns. counts decides from the online states of child and parent which children take part;
 * series_images applies it to a series' images and update_study_aggregates to a study's series,
 * gathering distinct texts with add_distinct. update_series_image_count instead passes the change
 * in one series' count up to its study and patient, so those follow without a full recount.
 */
#include "database/view/study_aggregates.h"

#include "db/items/records.h"

#include <algorithm>
#include <list>

namespace vemi {

namespace {

bool counts(std::int64_t child_state, std::int64_t parent_state)
{
    // State 0 always counts; -1 counts only under a parent that is also -1; any other state never
    // counts. E.g. a child at -1 in a study at 0 is left out.
    return child_state == 0 || (child_state == -1 && parent_state == -1);
}

void add_distinct(std::list<std::wstring>& list, const std::wstring& text)
{
    // Empty texts are skipped and a repeat keeps its first place, so the list is in order of first
    // appearance.
    if (!text.empty() && std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

// The image count a series contributes (see update_study_aggregates).
std::int32_t series_images(const db::series_base& series)
{
    // With no children, a series whose children were never loaded keeps its stored count; one that
    // was loaded and is still empty has none.
    if (series.children().empty())
        return series.children_loaded() ? 0 : series.image_count;
    std::int32_t n = 0;
    // Children that are not images add nothing.
    for (const auto& child : series.children())
        if (const auto* image = dynamic_cast<const db::image_base*>(child.get()))
            n += counts(image->online_state, series.online_state) ? 1 : 0;
    return n;
}

} // namespace

bool update_study_aggregates(const std::shared_ptr<db::study_base>& study)
{
    if (!study)
        return false;
    // The old values are kept only to report whether anything changed.
    const std::int32_t old_series = study->series_count;
    const std::int32_t old_images = study->image_count;
    const std::wstring old_modalities = study->modalities;
    const std::wstring old_body_parts = study->body_parts;
    const std::wstring old_stations = study->station_names;
    // The sums run in 64 bits and start from the stored counts, which survive only when the study
    // has no children and they were never loaded.
    std::int64_t series_count = study->series_count;
    std::int64_t image_count = study->image_count;
    if (!study->children().empty()) {
        std::list<std::wstring> modalities, body_parts, stations;
        series_count = 0;
        image_count = 0;
        for (const auto& child : study->children()) {
            const auto* series = dynamic_cast<const db::series_base*>(child.get());
            if (!series || !counts(series->online_state, study->online_state))
                continue;
            add_distinct(modalities, series->modality);
            add_distinct(body_parts, series->body_part);
            add_distinct(stations, series->station_name);
            ++series_count;
            image_count += series_images(*series);
        }
        study->set_modalities(modalities);
        study->set_body_parts(body_parts);
        study->set_station_names(stations);
    } else if (study->children_loaded()) {
        series_count = 0;
        image_count = 0;
        study->modalities.clear();
        study->body_parts.clear();
        study->station_names.clear();
    }
    // Negative sums are clamped to 0 before narrowing to 32 bits.
    study->series_count = static_cast<std::int32_t>(std::max<std::int64_t>(series_count, 0));
    study->image_count = static_cast<std::int32_t>(std::max<std::int64_t>(image_count, 0));
    return study->series_count != old_series || study->image_count != old_images ||
           study->modalities != old_modalities || study->body_parts != old_body_parts ||
           study->station_names != old_stations;
}

bool update_series_image_count(const std::shared_ptr<db::series_base>& series)
{
    if (!series)
        return false;
    const std::int32_t count = std::max<std::int32_t>(series_images(*series), 0);
    if (count == series->image_count)
        return false;
    // Example: stored 10, recount 7, difference -3; a study at 25 becomes 22 and its patient at 40
    // becomes 37.
    const std::int32_t difference = count - series->image_count;
    series->image_count = count;
    const auto study = std::dynamic_pointer_cast<db::study_base>(series->get_parent());
    // Without a parent study the patient is not updated either.
    if (study) {
        study->image_count = std::max(study->image_count + difference, 0);
        if (const auto patient = std::dynamic_pointer_cast<db::patient_base>(study->get_parent()))
            patient->image_count = std::max(patient->image_count + difference, 0);
    }
    return true;
}

std::wstring append_wildcard(const std::wstring& text)
{
    return text + L"*";
}

std::wstring prepend_wildcard(const std::wstring& text)
{
    return L"*" + text;
}

std::wstring contains_pattern(const std::wstring& text)
{
    std::wstring pattern = text;
    // Examples: "abc" gives "*abc*", "*abc" gives "*abc*", "" gives "*" (the prepended star also
    // ends the text), and "*" stays "*".
    if (pattern.empty() || pattern.front() != L'*')
        pattern = prepend_wildcard(pattern);
    if (pattern.back() != L'*')
        pattern = append_wildcard(pattern);
    return pattern;
}

} // namespace vemi
