#pragma once

// Which hanging protocols fit a study.  Protocols come from the local user's
// preference set, then the site set.  GUI thread.

#include <list>
#include <memory>
#include <vector>

namespace vemi {

class application;
class opened_patient;
class opened_study;
namespace db {
template <typename Char>
class hanging_protocol_base;
template <typename Char>
class hp_criteria_base;
class patient_base;
class series_base;
class study_base;
} // namespace db

using hanging_protocol = db::hanging_protocol_base<wchar_t>;
using hanging_protocol_list = std::list<std::shared_ptr<hanging_protocol>>;

// The number of `criteria` that hold for the study (0 without a study
// record).  "MODALITY" and "BODYPART" hold when the value occurs in the
// study's modalities or body-parts text; "ACCNUM", "STUDYID", "STUDYDESC"
// when it equals the accession number, study ID or description;
// "SERIESDESC" when it equals one series' description.  Exact and
// case-sensitive; other names never hold.
int count_matching_criteria(const std::vector<std::shared_ptr<db::hp_criteria_base<wchar_t>>>& criteria,
                            const std::shared_ptr<db::study_base>& study,
                            const std::list<std::shared_ptr<db::series_base>>& series);

// Appends the fitting protocols of the user set to `user_out` and of the
// site set to `site_out`, each protocol once.  Without a patient every
// protocol fits; otherwise a protocol with criteria fits when, for one of
// the studies (the given one, else the patient's by date ascending), all of
// them hold (mode 1) or at least one does (other modes).
void find_matching_hanging_protocols(const std::shared_ptr<application>& app,
                                     const std::shared_ptr<opened_patient>& patient,
                                     const std::shared_ptr<opened_study>& study, hanging_protocol_list& user_out,
                                     hanging_protocol_list& site_out);
// The same over records (the study record, else the patient record's child
// studies in order), for the database view.
void find_matching_hanging_protocols_for_records(const std::shared_ptr<application>& app,
                                                 const std::shared_ptr<db::patient_base>& patient,
                                                 const std::shared_ptr<db::study_base>& study,
                                                 hanging_protocol_list& user_out, hanging_protocol_list& site_out);

// The best active protocol with a selected layout for `study`: score 0
// without criteria, the criteria count when all hold in mode 1, 1 when one
// holds in another mode; the highest score wins, the first entered on a tie
// (user set before site set, then item order).  Empty when none enters.
std::shared_ptr<hanging_protocol> choose_hanging_protocol(const std::shared_ptr<application>& app,
                                                          const std::shared_ptr<opened_study>& study);

} // namespace vemi
