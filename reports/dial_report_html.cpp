#include "reports/dial_report_html.h"

#include "core/application.h"
#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"
#include "platform/drag_drop.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "reports/dial_report.h"
#include "reports/oreport_wnd.h"
#include "reports/report_files.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>

namespace vemi {

namespace {

// The image kinds a page accepts by drop, by upper-case extension.
constexpr const wchar_t* droppable_image_extensions[] = {L"BMP", L"GIF", L"PNG", L"JPG", L"JPEG"};

// Posted to itself when a load finished (wparam: the view's number of the
// navigation it belongs to): the page is handled once the engine's
// notification has returned.
constexpr std::uint32_t page_loaded_message = platform::wm::user + 1;

// The folder of a report's pictures, inside its folder.
const std::wstring dropped_picture_folder_name = L"images";

// True when the path names a folder (not a file, nothing missing).
bool is_drop_folder(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(path), error);
}

// The text from the last "." of the whole path, dot included; empty without
// a ".".
std::wstring dropped_file_extension(const std::wstring& path)
{
    const std::size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot);
}

} // namespace

// ---- the drop target --------------------------------------------------------

std::uint32_t ole_drop_target_for_html_report::drag_enter(const std::vector<std::wstring>& /*files*/,
                                                          platform::point /*p*/)
{
    return platform::drag_drop::effect::none;
}

std::uint32_t ole_drop_target_for_html_report::drag_over(const std::vector<std::wstring>& files, platform::point p)
{
    const std::wstring file = get_dropped_image_file(files);
    if (file.empty() || find_target_image(file, p).empty())
        return platform::drag_drop::effect::none;
    return platform::drag_drop::effect::copy;
}

std::wstring ole_drop_target_for_html_report::get_dropped_image_file(const std::vector<std::wstring>& files)
{
    // Only the first file of a drop counts.
    if (files.empty())
        return {};
    const std::wstring& file = files.front();
    std::wstring extension = dropped_file_extension(file);
    if (extension.size() < 2)
        return {};
    extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    const bool known = std::any_of(std::begin(droppable_image_extensions), std::end(droppable_image_extensions),
                                   [&](const wchar_t* e) { return extension == e; });
    // A folder named like a picture is no picture.
    if (!known || is_drop_folder(file))
        return {};
    return file;
}

std::wstring ole_drop_target_for_html_report::find_target_image(const std::wstring& file, platform::point p) const
{
    oreport_wnd_mfc* w = page_dialog ? page_dialog->report_window() : nullptr;
    if (!w || !w->current_report || !w->page_loaded || w->mode != report_mode_editing)
        return {};
    const std::wstring id = w->page_binding.element_id_at_point(p.x, p.y);
    if (id.empty())
        return {};
    std::wstring source;
    // Dropping a picture onto the slot that shows that very file changes
    // nothing.
    if (!w->page_binding.get_image_source(id, source) || source == file)
        return {};
    return id;
}

bool ole_drop_target_for_html_report::drop(const std::vector<std::wstring>& files, platform::point p)
{
    const std::wstring file = get_dropped_image_file(files);
    if (file.empty())
        return false;
    const std::wstring id = find_target_image(file, p);
    if (id.empty())
        return false;
    oreport_wnd_mfc* w = page_dialog->report_window();
    const std::wstring name = create_guid_string();
    if (name.empty())
        return false;
    // The copy goes into the report's own "images" folder, which is sent
    // with the report; a copy beside the dropped file would be lost.
    const std::shared_ptr<application>& app = w->get_application();
    const std::shared_ptr<report_manager> manager = app ? app->get_report_manager() : nullptr;
    if (!manager)
        return false;
    std::wstring report_folder;
    int status = 0;
    manager->get_report_folder(report_folder, w->patient.lock(), w->current_report, 0, status);
    if (report_folder.empty() || !is_drop_folder(report_folder))
        return false;
    const std::wstring images = folder_file(report_folder, dropped_picture_folder_name);
    if (!create_folder(images) || !is_drop_folder(images))
        return false;
    const std::wstring copy = folder_file(images, name + dropped_file_extension(file));
    if (copy_file_exclusive(file, copy) != exclusive_copy::copied)
        return false;
    if (!w->page_binding.set_image_source(id, copy))
        return false;
    // A picture dragged from another slot of the page moves: that slot,
    // the first showing the dropped file, becomes empty.
    if (const auto editable = w->page_binding.list_editable_images()) {
        for (const auto& image : *editable) {
            std::wstring source;
            if (image && w->page_binding.get_image_source(image->id, source) && source == file) {
                w->page_binding.set_image_source(image->id, L"");
                break;
            }
        }
    }
    return true;
}

// ---- the page dialog --------------------------------------------------------

dial_report_html::dial_report_html(dial_report& parent) : gui_dialog(template_id), report_dialog(parent)
{
    if (!create_with_font(template_id, parent.handle(), L"", static_cast<std::uint16_t>(parent.font_size())))
        return;
    show(platform::sw_show_na);
    target.page_dialog = this;
    if (m_view)
        m_view->set_file_drop_target(&target);
}

dial_report_html::~dial_report_html()
{
    if (m_view)
        m_view->set_file_drop_target(nullptr);
}

oreport_wnd_mfc* dial_report_html::report_window() const
{
    return report_dialog.report_window();
}

bool dial_report_html::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // A new view shows no file until a navigation names the page's folders.
    m_view = std::make_unique<platform::web_view>(handle());
    m_view->set_load_finished_handler([this](bool ok, std::uint64_t navigation) {
        // A load that did not finish (another navigation took over, or the
        // file could not be read) leaves the page unloaded.
        if (ok)
            platform::post(handle(), page_loaded_message, static_cast<std::uintptr_t>(navigation), 0);
    });
    m_view->set_context_menu_handler([this](platform::point p) { show_context_menu(p); });
    fit_view();
    m_view->show(true);
    return true;
}

bool dial_report_html::navigate(const std::wstring& url, std::vector<std::wstring> page_folders)
{
    m_navigation = 0;
    if (!m_view)
        return false;
    // The folders change as this page starts to load: a page still loading
    // before it keeps its own.
    if (!m_view->navigate(url, page_folders))
        return false;
    m_navigation = static_cast<std::uintptr_t>(m_view->last_navigation());
    return true;
}

void dial_report_html::fit_view()
{
    if (!m_view)
        return;
    const platform::rect area = client_rect();
    m_view->set_geometry(0, 0, area.width(), area.height());
}

void dial_report_html::on_document_complete()
{
    oreport_wnd_mfc* w = report_window();
    if (!w)
        return;
    w->attach_document();
    w->fill_page();
    w->page_loaded = 1;
    // The offer to paste comes once the load notification has returned.
    platform::post(handle(), platform::wm::command, offer_paste_command, 0);
}

void dial_report_html::show_context_menu(platform::point p)
{
    oreport_wnd_mfc* w = report_window();
    if (!w)
        return;
    const std::wstring id = w->page_binding.element_id_at_point(p.x, p.y);
    if (!id.empty())
        w->on_element_context_menu(id);
}

platform::lresult dial_report_html::on_message(platform::message& msg)
{
    switch (msg.number) {
    case page_loaded_message:
        if (m_navigation != 0 && msg.w == m_navigation)
            on_document_complete();
        return 0;
    case platform::wm::command:
        switch (platform::command_id(msg)) {
        case offer_paste_command:
            if (oreport_wnd_mfc* w = report_window())
                w->offer_paste_images();
            return 0;
        case platform::id_ok:
        case platform::id_cancel:
            // Enter and Escape inside the page never close it.
            return 0;
        default:
            break;
        }
        break;
    case platform::wm::size: {
        const platform::lresult r = gui_dialog::on_message(msg);
        fit_view();
        return r;
    }
    case platform::wm::destroy:
        if (m_view) {
            m_view->set_file_drop_target(nullptr);
            m_view->set_context_menu_handler({});
            m_view->set_load_finished_handler({});
        }
        break;
    default:
        break;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
