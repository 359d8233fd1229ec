#pragma once

// The counts and texts a study and a series show in the lists, recomputed
// from their children.  GUI thread (records are not thread-safe).

#include <memory>
#include <string>

namespace vemi::db {
class series_base;
class study_base;
} // namespace vemi::db

namespace vemi {

// Recomputes the study's series and image counts and its modalities, body
// parts and stations from its series.  A series counts when it is online,
// or in conflict inside a study in conflict; its images are its online
// children (or in-conflict ones of an in-conflict series), else its stored
// count while its children were never loaded, else none.  A study without
// children keeps everything unless its children were loaded (then zeros
// and empty texts).  Counts are clamped at 0.  True when a count or a text
// changed.  False for no study.
bool update_study_aggregates(const std::shared_ptr<db::study_base>& study);

// Recomputes the series' image count as above; when it changed, stores it
// and passes the difference up to the parent study's and that study's
// parent patient's image counts (each clamped at 0).  True when it changed.
bool update_series_image_count(const std::shared_ptr<db::series_base>& series);

// The text followed by "*" / "*" followed by the text.
std::wstring append_wildcard(const std::wstring& text);
std::wstring prepend_wildcard(const std::wstring& text);
// The contains pattern of a filter text: "*" in front unless it starts with
// one, "*" at the end unless it ends with one.
std::wstring contains_pattern(const std::wstring& text);

} // namespace vemi
