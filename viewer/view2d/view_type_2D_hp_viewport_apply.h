#pragma once

// How a 2D hanging-protocol viewport chooses what its view shows.
// apply_hp_viewport, on the view's container (its active container):
// 1. fixed tiling (3): rows x columns, each within 1..10, not notified;
// 2. the annotation set: the first "AS" item whose id is
//    annotation_set_name, in the local set, else in the site set;
// 3. DICOM annotations (with that set), rulers and overlays, neither
//    redrawn nor notified;
// 4. without a controller it stops here; else the controller lets go of
//    every series (notified, leaving its synchronization group);
// 5. the study (choose_hp_study) and its series (choose_hp_series);
// 6. with at least one series: the controller's load context is reset and
//    filled (image mode, page in mode 8, tag conditions in mode 9, flips,
//    rotation, pixel to pixel, "WL" "CL" "OT" "CF" presets of mode 2: the
//    site set's item replaces the local set's), the series are added in
//    order and the container's current page is set again;
// 7. adaptive tiling (7), with or without a study: adaptive_hp_tiling over
//    the image counts of the controller's series.
// Nothing is reported to the user.  GUI thread only.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class application;
class opened_series;
namespace graphics {
class view_wnd;
}
class opened_study;
class view_type_2D_hp_viewport;

using hp_study_list = std::list<std::shared_ptr<opened_study>>;
using hp_series_list = std::list<std::shared_ptr<opened_series>>;

// True when the study meets every study criterion of `viewport`, in list
// order.  A criterion holds when the study's text it names contains the
// criterion's value (case counts; an empty value holds): "MODALITY"
// modalities, "BODYPART" body parts, "ACCNUM" accession number, "STUDYID"
// study ID, "STUDYDESC" description; "SERIESDESC" and "SERIESNUM" hold when
// one of the study's opened series has a record whose description, or series
// number, contains it.  A study without record, or a criterion of another
// name, fails.
bool hp_study_meets(const view_type_2D_hp_viewport& viewport, const opened_study& study);
// As hp_study_meets for the series criteria: "MODALITY", "BODYPART",
// "SERIESDESC" and "SERIESNUM" against the series record.
bool hp_series_meets(const view_type_2D_hp_viewport& viewport, const opened_series& series);

// Orders studies lowest accession number first: a study without record
// first, then digit runs by value; equal ones keep their order.
void sort_studies_lowest_accession_first(hp_study_list& studies);

// The candidate studies of `selected`'s patient (none without `selected` or
// its patient): by date (selection 1..19) or lowest accession first
// (51..69), filtered by the study criteria, then cut after `selected` when
// `limit` and use_primary_study are set.
void hp_candidate_studies(const std::shared_ptr<application>& app, const view_type_2D_hp_viewport& viewport,
                          const std::shared_ptr<opened_study>& selected, int limit, hp_study_list& out);
// The study study_selection picks among `candidates`: 1 the first, 2..10
// the (value - 1)-th from the end, 11..19 index value - 11, 51..59 the
// (value - 50)-th from the end, 61..69 index value - 61; empty otherwise or
// out of range.
std::shared_ptr<opened_study> pick_hp_study(int selection, const hp_study_list& candidates);
std::shared_ptr<opened_study> choose_hp_study(const std::shared_ptr<application>& app,
                                              const view_type_2D_hp_viewport& viewport,
                                              const std::shared_ptr<opened_study>& selected, int limit);

// The series of `study` in series_selection's order (date for 1..19, series
// number for 81..99 and 110; none for other values), filtered by the series
// criteria, then picked: 1 the first, 110 all, 2..10 the (value - 1)-th
// from the end, 11..19 index value - 11, 81..89 the (value - 80)-th from the
// end, 91..99 index value - 91.
void choose_hp_series(const view_type_2D_hp_viewport& viewport, const std::shared_ptr<opened_study>& study,
                      hp_series_list& out);

// `value` within the tiling the view offers, 1..10.
int clamp_hp_tiles(int value);

// The adaptive grid for `images` images (counted in 64 bits) in a window of
// `width` x `height`, within max_rows x max_columns (each clamped to 1..10):
// k = floor(sqrt(images)); k x k when that holds them, else one more column
// (wider than tall) or row, and one more of the other when still short; at
// least 1 x 1; rows beyond the maximum move to the columns, then columns
// beyond theirs back to the rows, which stop at their maximum.
void adaptive_hp_tiling(std::int64_t images, double width, double height, int max_rows, int max_columns, int& rows,
                        int& columns);

// The steps above.
void apply_hp_viewport(const std::shared_ptr<application>& app, const view_type_2D_hp_viewport& viewport,
                       const std::shared_ptr<opened_study>& selected, int limit, graphics::view_wnd& view);
// Image mode 10 only, with the view's container and its synchronization
// group: pass -1 adds the container (not reference, offset not set: the
// largest double), pass 0 adds it as reference when sync_offset_is_reference
// is set, any other pass adds it with sync_offset (0 when not finite) when
// it is not.  Each addition is notified.
void synchronize_hp_viewport(const view_type_2D_hp_viewport& viewport, graphics::view_wnd& view, int pass);

} // namespace vemi
