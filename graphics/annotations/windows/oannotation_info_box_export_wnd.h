#pragma once

#include "graphics/annotations/windows/oannotation_info_box_wnd.h"

#include <list>
#include <memory>
#include <string>

namespace vemi::xml {
class pdoc;
}

namespace vemi::graphics {

class annotation;
class renderer;

// The export page of the annotation information box: one button that
// writes the selected annotations into an "Annotations" XML document in a
// file the user chooses.  It keeps no copy of the selection; the button
// searches it through `selection_finder`.  The file is written beside the
// chosen one under a temporary name and then renamed over it, so a failed
// save leaves an existing file as it was.  Texts lose the characters XML
// 1.0 cannot hold (controls other than tab, line feed and carriage
// return).  Numbers are written with a decimal point whatever the locale.
// GUI thread only.
class oannotation_info_box_export_wnd : public oannotation_info_box_sub_page
{
public:
    using annotation_list = std::list<std::shared_ptr<annotation>>;

    explicit oannotation_info_box_export_wnd(std::shared_ptr<application> app);
    ~oannotation_info_box_export_wnd() override;

    // Control operations of the host: the save dialog (the chosen path,
    // empty when cancelled); the button's caption and state (code 1).
    virtual void choose_file(std::wstring& out) = 0;
    virtual void set_text(int code, const std::wstring& text) = 0;
    virtual void enable_control(int code, int flag) = 0;
    using oannotation_info_box_sub_page::set_text;

    // The button's caption.
    void on_init() override;
    // The button: asks for the file (and before overwriting), then writes.
    void export_selection();
    // The document of `list` in `r`: 1 with every annotation written into
    // `doc`, else 0 with the message key in `error_key`.
    int build_document(xml::pdoc& doc, const std::shared_ptr<renderer>& r, const annotation_list& list,
                       const char*& error_key);


    // The filter and extension the save dialog is opened with.
    static constexpr const wchar_t* file_filter = L"xml(*.xml)|*.xml|all(*.*)|*.*||";
    static constexpr const wchar_t* file_extension = L"xml";

private:
    std::wstring text(const char* key) const;
    void show_error(const char* key);
};

// `text` without the characters XML 1.0 cannot hold.
std::wstring xml_safe_text(const std::wstring& text);
// Writes `doc` to `path` through a temporary file in the same folder that
// is renamed over `path`; false (nothing at `path` changed) on failure.
bool save_document_replacing(const xml::pdoc& doc, const std::wstring& path);

} // namespace vemi::graphics
