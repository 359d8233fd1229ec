/*
 * Decides which hanging protocols fit a study by testing each protocol's named criteria against a
 * study record and its series records. Opened entities and database records are both turned into
 * study_at_hand first, so the matching code works on one shape. find_matching walks the user set,
 * then the site set, once per study, appending each fitting protocol once to its set's list;
 * choose_hanging_protocol scores the active protocols that have an active layout and keeps the
 * highest.
 */
#include "entities/hanging_protocol_matching.h"

#include "core/application.h"
#include "db/items/records.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/preference_set_base.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"

#include <functional>

namespace vemi {

namespace {

using criteria_list = std::vector<std::shared_ptr<db::hp_criteria_base<wchar_t>>>;
using series_records = std::list<std::shared_ptr<db::series_base>>;

// A study to test: its record and the records of its series, in order.
struct study_at_hand
{
    // Null when the opened study has no record; count_matching_criteria then counts nothing, so no
    // criterion holds.
    std::shared_ptr<db::study_base> record;
    series_records series;
};

bool criterion_holds(const db::hp_criteria_base<wchar_t>& criterion, const db::study_base& study,
                     const series_records& series)
{
    const std::wstring& name = criterion.name;
    const std::wstring& value = criterion.value;
    if (name == L"MODALITY")
        return study.modalities.find(value) != std::wstring::npos;
    if (name == L"BODYPART")
        return study.body_parts.find(value) != std::wstring::npos;
    if (name == L"ACCNUM")
        return value == study.accession_number;
    if (name == L"STUDYID")
        return value == study.study_id;
    if (name == L"STUDYDESC")
        return value == study.description;
    if (name == L"SERIESDESC") {
        for (const auto& s : series)
            if (s && s->description == value)
                return true;
    }
    return false;
}

// The protocols of type "HP" of a set, in the set's order.
std::vector<std::shared_ptr<hanging_protocol>> protocols_of(const std::shared_ptr<application::preference_set>& set)
{
    std::vector<std::shared_ptr<hanging_protocol>> out;
    if (!set)
        return out;
    const auto group = set->groups.find(L"HP");
    if (group == set->groups.end())
        return out;
    for (const auto& item : group->second)
        if (auto protocol = std::dynamic_pointer_cast<hanging_protocol>(item))
            out.push_back(std::move(protocol));
    return out;
}

// Whether the protocol's criteria hold for the study: all of them in mode
// 1, at least one otherwise.  Without a study nothing holds.
bool criteria_fit(hanging_protocol& protocol, const study_at_hand* study)
{
    const criteria_list& criteria = protocol.get_criteria();
    if (!study)
        return false;
    const int count = count_matching_criteria(criteria, study->record, study->series);
    // A null criterion never counts, so in mode 1 a list holding one never fits: three entries
    // with one null give a count of at most 2.
    if (protocol.get_criteria_mode() == 1)
        return count == static_cast<int>(criteria.size());
    return count >= 1;
}

void append_once(hanging_protocol_list& out, const std::shared_ptr<hanging_protocol>& protocol)
{
    // Duplicates are found by pointer identity, so a protocol keeps the position of its first fit;
    // the search is linear in the list length.
    for (const auto& held : out)
        if (held == protocol)
            return;
    out.push_back(protocol);
}

void find_matching(const std::shared_ptr<application>& app, bool with_patient,
                   const std::list<study_at_hand>& studies, hanging_protocol_list& user_out,
                   hanging_protocol_list& site_out)
{
    if (!app)
        return;
    std::shared_ptr<application::preference_set> site;
    // The user set is returned and the site set is filled through the pointer; a null set gives no
    // protocols in protocols_of.
    const auto user = app->get_preference_set(&site);
    const std::shared_ptr<application::preference_set> sets[] = {user, site};
    hanging_protocol_list* outputs[] = {&user_out, &site_out};

    auto pass = [&](const study_at_hand* study) {
        for (int s = 0; s < 2; ++s) {
            for (const auto& protocol : protocols_of(sets[s])) {
                // Without a patient every protocol fits; a protocol with no criteria fits for any
                // study, or for none.
                const bool fits = !with_patient || protocol->get_criteria().empty() || criteria_fit(*protocol, study);
                if (fits)
                    append_once(*outputs[s], protocol);
            }
        }
    };
    // With no studies one pass still runs, with no study, so criteria-free protocols (and all of
    // them without a patient) are listed.
    if (studies.empty())
        pass(nullptr);
    // Studies are tried in order, each pass walking the user set then the site set, so the output
    // follows the first study each protocol fits.
    for (const auto& study : studies)
        pass(&study);
}

study_at_hand study_of(const opened_study& study)
{
    study_at_hand out;
    out.record = study.get_record();
    std::list<std::shared_ptr<opened_series>> series;
    // Mode -1 keeps the study's own series order; series without a record are left out.
    study.get_series_list(series, -1, true);
    for (const auto& s : series)
        if (auto record = s->get_record())
            out.series.push_back(std::move(record));
    return out;
}

study_at_hand study_of(const std::shared_ptr<db::study_base>& record)
{
    study_at_hand out;
    out.record = record;
    // Children that are not series records are skipped; `record` is read directly, so it must not
    // be null.
    for (const auto& child : record->children())
        if (auto series = std::dynamic_pointer_cast<db::series_base>(child))
            out.series.push_back(std::move(series));
    return out;
}

} // namespace

int count_matching_criteria(const std::vector<std::shared_ptr<db::hp_criteria_base<wchar_t>>>& criteria,
                            const std::shared_ptr<db::study_base>& study,
                            const std::list<std::shared_ptr<db::series_base>>& series)
{
    if (!study)
        return 0;
    int count = 0;
    for (const auto& criterion : criteria)
        if (criterion && criterion_holds(*criterion, *study, series))
            ++count;
    return count;
}

void find_matching_hanging_protocols(const std::shared_ptr<application>& app,
                                     const std::shared_ptr<opened_patient>& patient,
                                     const std::shared_ptr<opened_study>& study, hanging_protocol_list& user_out,
                                     hanging_protocol_list& site_out)
{
    std::list<study_at_hand> studies;
    if (patient) {
        if (study) {
            // The given study counts only together with a patient; without a patient it is ignored
            // and every protocol fits.
            studies.push_back(study_of(*study));
        } else {
            std::list<std::shared_ptr<opened_study>> sorted;
            patient->get_studies(sorted, 0, true);
            for (const auto& s : sorted)
                studies.push_back(study_of(*s));
        }
    }
    find_matching(app, patient != nullptr, studies, user_out, site_out);
}

void find_matching_hanging_protocols_for_records(const std::shared_ptr<application>& app,
                                                 const std::shared_ptr<db::patient_base>& patient,
                                                 const std::shared_ptr<db::study_base>& study,
                                                 hanging_protocol_list& user_out, hanging_protocol_list& site_out)
{
    std::list<study_at_hand> studies;
    if (patient) {
        if (study) {
            studies.push_back(study_of(study));
        } else {
            for (const auto& child : patient->children())
                if (auto record = std::dynamic_pointer_cast<db::study_base>(child))
                    studies.push_back(study_of(record));
        }
    }
    find_matching(app, patient != nullptr, studies, user_out, site_out);
}

std::shared_ptr<hanging_protocol> choose_hanging_protocol(const std::shared_ptr<application>& app,
                                                          const std::shared_ptr<opened_study>& study)
{
    if (!app)
        return nullptr;
    std::shared_ptr<application::preference_set> site;
    const auto user = app->get_preference_set(&site);
    std::unique_ptr<study_at_hand> at_hand;
    if (study)
        at_hand = std::make_unique<study_at_hand>(study_of(*study));

    std::shared_ptr<hanging_protocol> best;
    // Starts below 0 so that a criteria-free protocol, scoring 0, can still be chosen.
    int best_score = -1;
    // User set first, so on equal scores a user protocol wins over a site one.
    for (const auto& set : {user, site}) {
        for (const auto& protocol : protocols_of(set)) {
            if (!protocol->active)
                continue;
            bool selected = false;
            // A protocol needs at least one active layout; once one is found the rest are not
            // queried, because || short-circuits.
            for (const auto& layout : protocol->get_layouts())
                selected = selected || (layout && layout->get_active());
            if (!selected)
                continue;
            int score = 0;
            if (!protocol->get_criteria().empty()) {
                // Without a study criteria_fit is false, so only criteria-free protocols can be
                // chosen then.
                if (!criteria_fit(*protocol, at_hand.get()))
                    continue;
                // Example: a mode 1 protocol whose 3 criteria all hold scores 3 and beats a
                // criteria-free one at 0; in another mode the score is 1 however many hold.
                score = protocol->get_criteria_mode() == 1 ? static_cast<int>(protocol->get_criteria().size()) : 1;
            }
            // Strictly higher: the first entered wins a tie.
            if (score > best_score) {
                best = protocol;
                best_score = score;
            }
        }
    }
    return best;
}

} // namespace vemi
