#pragma once

#include "viewer/page/history_element.h"

#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vemi {

class application;
class node;

// The content of the viewer's history bar: one element per listed patient
// (patients of a grouping source share one element per patient ID), their
// studies and series, the patient on display with its studies and series in
// the preferred order, and the marks of the series the page's views show.
// GUI thread only.
class history_tree
{
public:
    // An entry of the patient menu: command 45000 + position; headers (a
    // source's path) are disabled; choosing an entry answers `patient`.
    // `text` is menu text: the "&" of paths, IDs and names doubled.
    struct menu_entry
    {
        int command = 0;
        std::wstring text;
        bool separator = false;
        bool disabled = false;
        bool checked = false;
        std::shared_ptr<opened_patient> patient;
    };
    static constexpr int first_menu_command = 45000;

    explicit history_tree(std::shared_ptr<application> app);
    ~history_tree();

    // Told the three header lines (patient ID, name, sex) when the patient
    // on display changes.
    std::function<void(int line, const std::wstring& text)> on_header_line;

    // Event 2700: adds each patient, then shows the first.
    void add_patients(const std::list<std::shared_ptr<opened_patient>>& opened);
    void add_patient(const std::shared_ptr<opened_patient>& p);
    // Events 2701 to 2703: the entity's element leaves the tree (searched
    // under every patient element).
    void remove_patient(const opened_patient* p);
    void remove_study(const opened_study* s);
    void remove_series(const opened_series* s);
    void select_patient(const std::shared_ptr<opened_patient>& p);
    void set_current_patient(const std::shared_ptr<history_element>& element);
    std::shared_ptr<history_element> get_current_patient() const { return m_current; }
    // Orders the current patient's studies ("SORTST") and each study's
    // series ("SORTSR"), stably.
    void sort_current_patient();
    // Marks the current patient's series shown by the active view
    // (`active`) and by other views (`others`); with `follow`, first shows
    // the patient of the first active series.  Answers whether a mark or the
    // patient changed.
    bool update_marks(const std::vector<std::shared_ptr<opened_series>>& active,
                      const std::vector<std::shared_ptr<opened_series>>& others, bool follow);
    // The patient menu for the opened patients, in the application's order.
    std::vector<menu_entry> build_patient_menu(const std::list<std::shared_ptr<opened_patient>>& opened) const;

    std::shared_ptr<history_element> find_patient_element(const opened_patient* p) const;
    std::shared_ptr<history_element> find_patient_element_by_id(const node* source, const std::wstring& id) const;
    std::shared_ptr<history_element> find_study_element(const opened_study* s) const;
    std::shared_ptr<history_element> find_series_element(const opened_series* s) const;
    const std::list<std::shared_ptr<history_element>>& patients() const { return m_patients; }

    // The image count shown for a series: the record's while the series
    // waits for or runs its download (states 5 and 8), else the images held.
    static int get_image_count(const opened_series& s);
    // The orders: negative when `a` is listed before `b`.  Mode 0 by date,
    // newest first; mode 1 accession numbers descending, series numbers
    // ascending, both in natural order.
    static int compare_studies(const opened_study* a, const opened_study* b, int mode);
    static int compare_series(const opened_series* a, const opened_series* b, int mode);

private:
    void add_study(const std::shared_ptr<opened_study>& s, const std::shared_ptr<history_element>& parent);
    void add_series(const std::shared_ptr<opened_series>& s, const std::shared_ptr<history_element>& parent);
    void set_header_lines(const std::shared_ptr<history_element>& element);
    int read_sort_value(const wchar_t* name) const;

    std::shared_ptr<application> m_application;
    std::list<std::shared_ptr<history_element>> m_patients;
    std::shared_ptr<history_element> m_current;
};

} // namespace vemi
