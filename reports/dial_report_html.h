#pragma once

#include "gui/gui_dialog.h"
#include "platform/geometry.h"
#include "platform/web/web_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class dial_report;
class dial_report_html;
class oreport_wnd_mfc;

// The drop target of the page dialog: it accepts an image file dropped onto
// an editable image ("OSELT_" IMG) of the report page being edited and puts
// a copy of the file, kept in the report's "images" folder, into that image.
// Points are in client coordinates of the page dialog.  GUI thread.
class ole_drop_target_for_html_report final : public platform::web_view::file_drop_target
{
public:
    // Entering shows no effect of its own; the next drag_over decides.
    std::uint32_t drag_enter(const std::vector<std::wstring>& files, platform::point p) override;
    // effect::copy when the first file is an accepted image and the point is
    // over an image it may replace; effect::none otherwise.
    std::uint32_t drag_over(const std::vector<std::wstring>& files, platform::point p) override;
    void drag_leave() override {}
    // True when the drop changed an image of the page.
    bool drop(const std::vector<std::wstring>& files, platform::point p) override;

    // The first file when its extension (any case) is BMP, GIF, PNG, JPG or
    // JPEG; empty otherwise.
    static std::wstring get_dropped_image_file(const std::vector<std::wstring>& files);
    // The id of the page image the file would replace at the point; empty
    // unless a loaded report is being edited and the image shows another
    // file.
    std::wstring find_target_image(const std::wstring& file, platform::point p) const;

    // The page dialog that owns this target (set once its window exists).
    dial_report_html* page_dialog = nullptr;
};

// The page dialog (template 3021): a child of the report dialog holding the
// web view that shows the current report page.  Every finished load attaches
// the page to the report window's binding, fills it, marks it loaded and then
// (posted, command 1300) offers to paste images.  A right click on an image
// with an id opens the window's image menu; drops of files go to `target`.
// Enter and Escape never close it.  GUI thread.
class dial_report_html final : public gui_dialog
{
public:
    static constexpr int template_id = 3021;
    // Posted to itself after a page load.
    static constexpr int offer_paste_command = 1300;

    // Creates the dialog as a modeless child of `parent` (the report dialog,
    // whose logic window is the report window), shown without activation.
    explicit dial_report_html(dial_report& parent);
    ~dial_report_html() override;

    // The report window behind the report dialog; null when none.
    oreport_wnd_mfc* report_window() const;
    // The web view (null before the window exists).
    platform::web_view* view() const { return m_view.get(); }
    // Starts loading a page file or "about:blank" without waiting; the load
    // ends in on_document_complete.  False when it could not start (no view,
    // or a file outside `page_folders`).  `page_folders` are the only folders
    // the page may show and load from (its template's folder, and the
    // report's own folder when there is a report); none: "about:blank" only.
    // They take the place of the folders before as this page starts to load,
    // not earlier: a page still loading keeps its own until then.
    bool navigate(const std::wstring& url, std::vector<std::wstring> page_folders = {});

    // What a finished load of the shown page runs (attach, fill, loaded,
    // post 1300).
    void on_document_complete();
    // A right click at a point of the page (client coordinates): an image
    // with an id opens the report window's image menu; nothing else shows
    // a menu.
    void show_context_menu(platform::point p);

    platform::lresult on_message(platform::message& msg) override;

    ole_drop_target_for_html_report target;
    dial_report& report_dialog;

protected:
    bool on_init_dialog() override;
    void on_ok() override {}
    void on_cancel() override {}

private:
    void fit_view();

    std::unique_ptr<platform::web_view> m_view;
    // The view's number of the navigation asked last (0 when it could not
    // start): only a finished load of that navigation (or one the page
    // started since) is the page's; the end of an earlier load, even when
    // told after this navigation was asked, is not acted on.
    std::uintptr_t m_navigation = 0;
};

} // namespace vemi
