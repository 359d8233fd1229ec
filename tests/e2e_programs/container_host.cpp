// A test program: the application started as the program starts it (in a
// folder of its own under /tmp: graphic manager, renderer and controller
// types, the "2D" support set, the annotation page type and the default
// shortcuts), then a window titled "VEMI container" of 872 x 512: on the
// left (0, 0, 512 x 512) one image container filled by a 2D controller with
// the DICOM files of the folder named by VEMI_CONTAINER_HOST_FOLDER (file
// name order), 1 x 1, the "2D" set's tools answering the mouse; on the right
// (512, 0, 360 x 512) an information box: its stack of pages holding the
// annotation page the graphic manager's page type makes, which follows the
// container's selection.  Keys drive it, one line printed and flushed each
// (not while a modal dialog is open: its keys are its own):
//   start   "shortcuts <tool>=<modifiers>/<key>/<buttons> ..." (the user's
//           "IMGTOOL" entries of the "2D" tools), then "shown <renderers>"
//   P       "state page=<p> maximized=<m> rows=<r> columns=<c>
//           centre=<window centre> width=<window width> extent=<camera
//           extent> box=<box width>x<box height>" of box 0's renderer
//   G       the grid becomes 2 x 2: "grid 2x2"
//   F1-F5   the create-annotation tool becomes the current tool with the
//           line, polyline, arrow, angle or text kind: "tool <kind id>"
//   F7-F10  the same with the rectangle, polygon, ellipse or measure kind
//   I       the fill of every region annotation of box 0's image is switched
//           on and the box redrawn: "fill <n regions>"
//   F6      one line per annotation of box 0's image, "annotation <kind id>
//           points=<x>,<y>;... text=<label>" (image pixels, the label of a
//           text or of the marker an angle or a measure made, the label lines
//           of a region joined by " | "; an ellipse's points are its corners)
//           and, for one with line elements, " length=<l> unit=<u>" of its
//           first segment measured in its calibration region (u 3:
//           centimetres, 0: pixels), then "annotations <n>"
//   B       the annotation page in window pixels: "info height=<h>
//           selected=<n> basic=<top>+<height> surface=<top>+<height>
//           export=<top>+<height> button=<x>,<y> area=<caption>" (a hidden
//           page "-"; the export button's centre; the surface page's area
//           caption)
//   K       "calibrating", then the segment calibration runs on the selection
//           (its dialog is modal), then "calibrated <available>"
//   Q       quits (ordered shut-down).
// The exit code is 0 when the files loaded.

#include "app/oapplication.h"
#include "app/process_lifecycle.h"
#include "core/pages/info_box_page_type.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "db/preferences/shortcut_entries.h"
#include "dicom/data/dicom_file.h"
#include "dicom/data/image_region.h"
#include "dicom/dicom_manager.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/annotation.h"
#include "graphics/annotation_action.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotation_segment.h"
#include "graphics/annotation_type.h"
#include "graphics/annotations/annotation_surface.h"
#include "graphics/annotations/oannotation_2d_angle_marker.h"
#include "graphics/annotations/oannotation_2d_ellipse.h"
#include "graphics/annotations/oannotation_2d_length_marker.h"
#include "graphics/annotations/oannotation_2d_text.h"
#include "graphics/annotations/windows/dial_annotation_info_box_export.h"
#include "graphics/annotations/windows/dial_annotation_info_box_surface.h"
#include "graphics/annotations/windows/oannotation_info_box_export_wnd_mfc.h"
#include "graphics/annotations/windows/oannotation_info_box_surface_wnd_mfc.h"
#include "graphics/annotations/windows/oannotation_info_box_wnd.h"
#include "graphics/camera.h"
#include "graphics/container_controller_type.h"
#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "graphics/containers/container_controller.h"
#include "graphics/graphic_manager.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "gui/gui_dialog.h"
#include "gui/wnd.h"
#include "platform/application.h"
#include "platform/window.h"
#include "viewer/container/dial_container.h"
#include "viewer/container/ocontainer_wnd_mfc.h"
#include "viewer/page/oinfo_box_stack_wnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vemi;
namespace fs = std::filesystem;

constexpr int side = 512;
constexpr int info_width = 360;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Calls `on_key` with the key of every key press in the program.
class key_filter final : public QObject
{
public:
    explicit key_filter(std::function<bool(int)> on_key) : m_on_key(std::move(on_key)) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(e)->isAutoRepeat() &&
            !QApplication::activeModalWidget() && m_on_key(static_cast<QKeyEvent*>(e)->key()))
            return true;
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<bool(int)> m_on_key;
};

// The top-level window the container lies in.
class host_window final : public wnd
{
public:
    using wnd::wnd;
    bool make()
    {
        if (!create_in(nullptr, std::make_unique<gui_dialog>(1256), 0, false, nullptr, 1256))
            return false;
        set_text(L"VEMI container");
        get_dialog()->set_position(0, 0, side + info_width, side, platform::swp_no_zorder);
        get_dialog()->show(platform::sw_show);
        return true;
    }
};

// The information box right of the container: a dark child window whose
// stack of pages holds what the page types make; its viewer page is the one
// container, which is also the active one.
class side_info_box final : public wnd, public info_box
{
public:
    side_info_box(std::shared_ptr<application> app, std::shared_ptr<graphics::container_wnd> container)
        : wnd(std::move(app)), m_container(std::move(container))
    {
    }
    bool make(const std::shared_ptr<base_wnd>& parent)
    {
        if (!create_in(parent, std::make_unique<gui_dialog>(2050), 0, true, nullptr, 2050))
            return false;
        if (auto* dialog = dynamic_cast<gui_dialog*>(get_dialog()))
            dialog->set_background_color(platform::rgb(60, 60, 60), false);
        get_dialog()->set_position(side, 0, info_width, side, platform::swp_no_zorder);
        m_stack = std::make_shared<oinfo_box_stack_wnd>(m_application);
        m_stack->create_modeless(std::static_pointer_cast<base_wnd>(shared_from_this()), 0, 1);
        m_stack->set_position(0, 0, info_width, side);
        return m_stack->get_dialog() != nullptr;
    }
    // Has `type` make its window in the stack; the window, or empty.
    std::shared_ptr<wnd> add(const std::shared_ptr<info_box_page_type>& type)
    {
        std::shared_ptr<wnd> window;
        if (!type || !m_stack)
            return window;
        type->create_window(window, m_stack, std::dynamic_pointer_cast<side_info_box>(shared_from_this()));
        if (window && m_stack->add_page(type->get_id(), type->get_title(), window) == 0) {
            window->destroy_window();
            window.reset();
        }
        return window;
    }
    void layout() override
    {
        if (m_stack)
            m_stack->layout();
    }
    void list_containers(std::list<std::shared_ptr<graphics::container_wnd>>& out, int) override
    {
        out.push_back(m_container);
    }
    void on_destroy() override
    {
        if (m_stack)
            m_stack->destroy_window();
    }

private:
    std::shared_ptr<graphics::container_wnd> m_container;
    std::shared_ptr<oinfo_box_stack_wnd> m_stack;
};

std::shared_ptr<opened_series> open_folder(const std::shared_ptr<application>& app, const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    const auto dicom = app->get_dicom_manager();
    if (!dicom || files.empty())
        return nullptr;
    auto series = opened_series::create();
    int index = 0;
    for (const auto& path : files) {
        auto file = dicom->create_file();
        if (!file || !file->load(path.wstring(), 0, 0))
            return nullptr;
        auto image = opened_image::create();
        image->set_file(file, 1, -1, -1, 0);
        image->set_status(operation_result{0, 0, {}});
        series->set_image(image, index++, int(files.size()));
    }
    return series;
}

std::string state_line(viewer::ocontainer_wnd& container)
{
    std::shared_ptr<graphics::renderer> r;
    container.get_box_renderer(r, 0);
    double centre = 0, width = 0, extent = 0;
    if (const auto image = r ? r->get_current_image() : nullptr)
        image->get_window(centre, width);
    if (const auto camera = r ? r->get_camera() : nullptr)
        extent = camera->ortho_width;
    int rows = 0, columns = 0;
    container.get_grid(rows, columns);
    double bx = 0, by = 0, bw = 0, bh = 0;
    container.get_box_rect(0, bx, by, bw, bh);
    char line[400];
    std::snprintf(line, sizeof line,
                  "state page=%d maximized=%d rows=%d columns=%d centre=%.4f width=%.4f extent=%.4f box=%gx%g",
                  container.get_current_page(), container.is_maximized(), rows, columns, centre, width, extent, bw,
                  bh);
    return line;
}

// "shortcuts <tool id>=<modifiers>/<key>/<buttons> ..." of the user's
// "IMGTOOL" entries of the set's tools (a tool without entry: "-").
std::string shortcut_line(const std::shared_ptr<application>& app,
                          const std::shared_ptr<graphics::container_support_set>& set)
{
    const auto user = app->get_preference_set();
    const auto shortcuts = user ? user->find_property_set(L"PS_SHORTCUTS") : nullptr;
    const auto group = shortcuts ? shortcuts->find_group(L"IMGTOOL") : nullptr;
    std::string line = "shortcuts";
    if (!set || !group)
        return line + (set ? " no IMGTOOL group" : " no support set");
    for (const auto& tool : set->get_tools()) {
        const std::wstring id = tool->get_id();
        line += " " + std::string(id.begin(), id.end()) + "=";
        shortcut_base<wchar_t> s;
        int error = 0, missing = 0;
        db::find_shortcut_in_property_set(*group, id, s, error, missing);
        if (error || missing)
            line += "-";
        else
            line += std::to_string(s.modifiers) + "/" + std::to_string(s.key) + "/" + std::to_string(s.mouse_buttons);
    }
    return line;
}

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

// The lines of F6: each annotation of box 0's image with its points in image
// pixels and its label.
void say_annotations(viewer::ocontainer_wnd& container)
{
    std::shared_ptr<graphics::renderer> r;
    container.get_box_renderer(r, 0);
    const auto image = r ? r->get_main_image() : nullptr;
    const auto opened = image ? image->get_opened_image() : nullptr;
    int columns = 0, rows = 0;
    if (opened)
        opened->get_size(&columns, &rows);
    const double w = columns, h = rows;
    int count = 0;
    for (const auto& a : image ? image->get_annotations() : graphics::image::annotation_list{}) {
        if (!a)
            continue;
        const auto type = a->get_type();
        std::string line = "annotation " + (type ? narrow(type->get_id()) : std::string("?")) + " points=";
        char point[64];
        const auto add = [&](const graphics::point3& p) {
            std::snprintf(point, sizeof point, "%.6f,%.6f;", (p.x + 0.5) * w, h - (p.y + 0.5) * h);
            line += point;
        };
        if (const auto ellipse = std::dynamic_pointer_cast<graphics::oannotation_2d_ellipse>(a))
            for (const graphics::point3& corner : ellipse->corners)
                add(ellipse->to_image(corner));
        for (int i = 0; i < a->get_line_element_count(); ++i) {
            add(a->get_line_element(i)->start);
            // The end, unless the next element starts there (a chain).
            const auto& end = a->get_line_element(i)->end;
            const bool chained = i + 1 < a->get_line_element_count() &&
                                 a->get_line_element(i + 1)->start.x == end.x &&
                                 a->get_line_element(i + 1)->start.y == end.y;
            if (!chained)
                add(end);
        }
        std::wstring label;
        if (const auto text = std::dynamic_pointer_cast<graphics::oannotation_2d_text>(a)) {
            label = text->get_text();
            add(text->get_anchor());
        }
        for (const auto& child : a->get_children()) {
            if (const auto marker = std::dynamic_pointer_cast<graphics::oannotation_2d_angle_marker>(child))
                label = marker->get_text(r);
            else if (const auto length = std::dynamic_pointer_cast<graphics::oannotation_2d_length_marker>(child))
                label = length->get_text(r);
        }
        if (const auto surface = std::dynamic_pointer_cast<graphics::annotation_surface>(a)) {
            std::wstring lines[3];
            surface->build_label_texts(r, lines[0], lines[1], lines[2]);
            for (const std::wstring& l : lines)
                if (!l.empty())
                    label += (label.empty() ? L"" : L" | ") + l;
        }
        line += " text=" + narrow(label);
        const auto& segments = a->get_segments(r);
        double length = 0;
        int kind = -1;
        std::shared_ptr<image_region> region;
        if (!segments.empty() &&
            segments.front()->measure_in_region(r, &length, nullptr, nullptr, kind, &region) == 1 && kind == 0 &&
            region) {
            std::snprintf(point, sizeof point, " length=%.6f unit=%d", length, region->units_x);
            line += point;
        }
        say(line);
        ++count;
    }
    say("annotations " + std::to_string(count));
}

// Switches the fill of every region annotation of box 0's image on; answers
// how many there are.
int fill_regions(viewer::ocontainer_wnd& container)
{
    std::shared_ptr<graphics::renderer> r;
    container.get_box_renderer(r, 0);
    const auto image = r ? r->get_main_image() : nullptr;
    int count = 0;
    for (const auto& a : image ? image->get_annotations() : graphics::image::annotation_list{})
        if (const auto surface = std::dynamic_pointer_cast<graphics::annotation_surface>(a)) {
            surface->fill = 1;
            ++count;
        }
    container.redraw_cell(0);
    return count;
}

// The line of B: where the annotation page's sub-pages lie in `host`'s
// client area, the export button's centre and the area caption.
std::string page_line(const std::shared_ptr<graphics::oannotation_info_box_wnd>& page, const std::shared_ptr<wnd>& host)
{
    if (!page || !host || !host->get_dialog())
        return "info none";
    const platform::point origin = host->get_dialog()->client_to_screen({0, 0});
    const auto place = [&](const std::shared_ptr<graphics::oannotation_info_box_sub_page>& sub) {
        auto* d = sub ? sub->get_dialog() : nullptr;
        if (!d || !d->is_visible())
            return std::string("-");
        const platform::rect r = d->window_rect();
        return std::to_string(r.top - origin.y) + "+" + std::to_string(r.bottom - r.top);
    };
    wnd_rect client;
    page->get_client_rect(client);
    std::shared_ptr<graphics::container_wnd> container;
    std::shared_ptr<graphics::renderer> r;
    graphics::info_box_annotation_list selection;
    page->find_selection(container, r, selection);
    std::string line = "info height=" + std::to_string(int(client.height)) +
                       " selected=" + std::to_string(selection.size()) + " basic=" + place(page->get_basic_page()) +
                       " surface=" + place(page->get_surface_page()) + " export=" + place(page->get_export_page());
    std::string button = "-";
    if (const auto exporter =
            std::dynamic_pointer_cast<graphics::oannotation_info_box_export_wnd_mfc>(page->get_export_page()))
        if (auto* d = exporter->dialog(); d && d->is_visible()) {
            const platform::rect b = d->button().window_rect();
            button = std::to_string((b.left + b.right) / 2 - origin.x) + "," +
                     std::to_string((b.top + b.bottom) / 2 - origin.y);
        }
    std::string area = "-";
    if (const auto surface =
            std::dynamic_pointer_cast<graphics::oannotation_info_box_surface_wnd_mfc>(page->get_surface_page()))
        if (auto* d = surface->dialog(); d && d->is_visible())
            area = narrow(d->control(10)->get_text());
    return line + " button=" + button + " area=" + area;
}

} // namespace

int main(int argc, char** argv)
{
    platform::application loop(argc, argv);
    const char* source = std::getenv("VEMI_CONTAINER_HOST_FOLDER");
    if (!source)
        return 2;
    char pattern[] = "/tmp/vemi_container_host_XXXXXX";
    if (!::mkdtemp(pattern))
        return 2;
    const fs::path folder(pattern);
    process_state state;
    state.options.executable_folder = folder.wstring();
    start_application(state);
    int code = 3;
    if (state.app) {
        const std::shared_ptr<application> app = state.app;
        const auto manager = app->get_graphic_manager();
        const auto type = manager ? manager->find_container_controller_type(L"2D CONTROLLER") : nullptr;
        const auto set = manager ? manager->find_container_support_set(L"2D") : nullptr;
        auto parent = std::make_shared<host_window>(app);
        const auto series = open_folder(app, source);
        if (type && series && parent->make()) {
            const auto controller = type->create_controller();
            auto container = viewer::ocontainer_wnd_mfc::create(app, controller, parent);
            container->create_window(parent, true);
            if (auto* dialog = container->get_container_dialog())
                dialog->set_position(0, 0, side, side, platform::swp_no_zorder);
            container->set_support_set(set);
            controller->add_series(series, 0, nullptr, 0);
            container->show_page(0, 1);
            auto box = std::make_shared<side_info_box>(app, container);
            std::shared_ptr<graphics::oannotation_info_box_wnd> page;
            if (box->make(parent))
                page = std::dynamic_pointer_cast<graphics::oannotation_info_box_wnd>(
                    box->add(std::dynamic_pointer_cast<info_box_page_type>(manager->get_annotation_info_box_page_type())));
            const auto* renderers = controller->get_renderers();
            say(shortcut_line(app, set));
            say("shown " + std::to_string(renderers ? renderers->size() : 0));
            key_filter keys([&](int key) {
                if (key == Qt::Key_P)
                    say(state_line(*container));
                else if (key == Qt::Key_G) {
                    container->set_grid(2, 2, 1);
                    container->show_page(container->get_current_page(), 1);
                    say("grid 2x2");
                } else if ((key >= Qt::Key_F1 && key <= Qt::Key_F5) || (key >= Qt::Key_F7 && key <= Qt::Key_F10)) {
                    static const wchar_t* const kinds[] = {L"2D_LINE",      L"2D_POLYLINE", L"2D_ARROW",
                                                           L"2D_ANGLE",     L"2D_TEXT",     nullptr,
                                                           L"2D_RECTANGLE", L"2D_POLYGON",  L"2D_ELLIPSE",
                                                           L"2D_MEASURE"};
                    const wchar_t* kind = kinds[key - Qt::Key_F1];
                    container->set_current_annotation_type(set ? set->find_annotation_type(kind) : nullptr);
                    container->set_current_tool(set ? set->find_tool(L"IMGTOOL_SELECT_ANNOTATION") : nullptr, 1);
                    say("tool " + narrow(kind));
                } else if (key == Qt::Key_F6)
                    say_annotations(*container);
                else if (key == Qt::Key_I)
                    say("fill " + std::to_string(fill_regions(*container)));
                else if (key == Qt::Key_B)
                    say(page_line(page, parent));
                else if (key == Qt::Key_K) {
                    const auto action = set ? set->find_annotation_action(L"SEGMENT_CALIBRATION") : nullptr;
                    const int available = action ? action->is_available(container, 0) : 0;
                    say("calibrating");
                    if (available)
                        action->execute(container, 0);
                    say("calibrated " + std::to_string(available));
                }
                else if (key == Qt::Key_Q)
                    loop.quit(0);
                else
                    return false;
                return true;
            });
            QCoreApplication::instance()->installEventFilter(&keys);
            loop.run();
            QCoreApplication::instance()->removeEventFilter(&keys);
            page.reset();
            box->destroy_window();
            container->destroy_window();
            code = 0;
        }
        parent->destroy_window();
    }
    shutdown_application(state);
    std::error_code error;
    fs::remove_all(folder, error);
    return code;
}
