#pragma once

#include <list>
#include <memory>
#include <string>

namespace vemi {

class application;
struct script_value;
class opened_patient;
class opened_series;
class opened_study;
namespace db {
class report_base;
}
namespace platform {
class web_view;
}
namespace xml {
class pdoc;
}

// One bound element of a report page: its whole id and its kind (0 text, 1
// check box, 2 radio button, 3 selection list, 4 image).
struct ohtml_custom_element
{
    std::wstring id;
    int kind = 0;
};
using ohtml_element_list = std::list<std::shared_ptr<ohtml_custom_element>>;

// The binding of a report page: fills its bound elements from the records
// and the report's data document, reads the user's entries back into a new
// document, manages the page's image slots and reads its BODY attributes.
// It borrows the page of the view it is attached to; every operation is one
// script call in the helpers' world (the page's own function "vemi_on_load"
// runs in the page's).  GUI thread only.
class ohtlm_helper
{
public:
    ohtlm_helper() = default;
    virtual ~ohtlm_helper() = default;

    // Attaches the view's current page; null detaches.
    void attach(platform::web_view* page);
    bool is_attached() const { return m_attached != 0; }
    // False once the page left a call unanswered in time (its own script
    // never ends) and no answer came since: later calls fail after a
    // bounded wait in all (web_view::run_script).
    bool page_answers() const;

    void fill(const std::shared_ptr<xml::pdoc>& data, const std::wstring& report_folder,
              const std::shared_ptr<opened_patient>& patient, const std::shared_ptr<opened_study>& study,
              const std::shared_ptr<opened_series>& series, const std::shared_ptr<db::report_base>& report);
    std::shared_ptr<xml::pdoc> read_back(const std::shared_ptr<application>& app, const std::wstring& report_folder);

    std::shared_ptr<ohtml_element_list> list_elements();
    std::shared_ptr<ohtml_element_list> list_editable_images();
    std::wstring element_id_at_point(double x, double y);
    // Image sources are local paths here (the page holds file URLs).
    bool get_image_source(const std::wstring& id, std::wstring& source);
    bool set_image_source(const std::wstring& id, const std::wstring& source);
    void clear_images();
    bool get_empty_image_size(int& width, int& height);
    bool fill_empty_image(const std::wstring& path);

    std::wstring get_image_size() { return get_body_attribute(L"vemi_image_size"); }
    std::wstring get_image_font_size() { return get_body_attribute(L"vemi_image_font_size"); }
    std::wstring get_image_flags() { return get_body_attribute(L"vemi_image_flags"); }
    std::wstring get_image_type() { return get_body_attribute(L"vemi_image_type"); }
    std::wstring get_body_attribute(const std::wstring& name);
    bool call_on_load();

    bool set_element_text(const std::wstring& id, const std::wstring& text);
    bool get_element_text(const std::wstring& id, std::wstring& text);
    bool set_element_choice(const std::wstring& id, int value);
    bool get_element_choice(const std::wstring& id, int& value);

private:
    // Runs `call` (an expression over the helpers and `args`) with the JSON
    // arguments; the answer's JSON text.  False when detached or the call
    // failed.
    bool call(const std::wstring& call, const std::wstring& args_json, std::wstring& answer);
    // The same, with the answer read.
    bool ask(const std::wstring& call, const std::wstring& args_json, script_value& value);
    // The arguments [id].
    static std::wstring id_args(const std::wstring& id);

    int m_attached = 0;
    platform::web_view* m_page = nullptr;
};

} // namespace vemi
