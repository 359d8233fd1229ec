#pragma once

#include "graphics/print_wnd.h"
#include "print/print_page_layout.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class oprint_module;
class print_module;
class print_option_wnd;
struct print_info;
namespace platform {
class bitmap;
class dc;
} // namespace platform
namespace graphics {
class container_controller;
class container_propagate_item;
} // namespace graphics
namespace viewer {
class ocontainer_wnd;
}
namespace db {
class dicom_printer_base;
}

class oprint_wnd;

// The layout area of the print window (template 3015): the print container
// with the page bar under it.  GUI thread.
class oprint_layout_wnd : public wnd
{
public:
    explicit oprint_layout_wnd(std::shared_ptr<application> app);
    ~oprint_layout_wnd() override;

    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;
    // Fits the print container into the area (square cells, the page bar's
    // strip kept free), then refreshes the page bar.
    void arrange_container();
    // Gives the print container's cells the fonts of `points` and the
    // drawing scale of the preview (text_scale), then redraws its page.
    void set_text_size(int points);
    // Re-labels, places and shows the page links.
    virtual void update_page_bar() = 0;
    // The page links: Previous (1240), five numbers, Next (1246).
    void on_page_link(int id);

    std::shared_ptr<oprint_wnd> get_print_wnd() const;
    std::shared_ptr<viewer::ocontainer_wnd> container;
    std::shared_ptr<graphics::container_propagate_item> propagation;
    // How much smaller than on paper the cells are drawn (1 until arranged).
    double text_scale = 1.0;

protected:
    // A print container over `controller` in this area's dialog.
    virtual std::shared_ptr<viewer::ocontainer_wnd> make_container(
        const std::shared_ptr<graphics::container_controller>& controller) = 0;
    // The container's window rectangle in this area's client coordinates.
    virtual bool get_container_place(print_rect& out) const = 0;

private:
    static int on_page_changed(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                               std::intptr_t b);
    bool m_listening = false;
    int m_font_points = 0;
};

// The toolbar of the print window (template 3016): layout and font-size
// choosers, Print and Close.  Item codes 1 to 6 (see item).  GUI thread.
class oprint_toolbar_wnd : public wnd
{
public:
    enum item
    {
        layout_label = 1,
        layout_chooser = 2,
        font_label = 3,
        font_chooser = 4,
        print_button = 5,
        close_button = 6,
    };

    explicit oprint_toolbar_wnd(std::shared_ptr<application> app);
    ~oprint_toolbar_wnd() override;

    void on_init() override;

    virtual void add_item(int code, const std::wstring& text) = 0;
    virtual std::wstring get_item_text(int code) = 0;
    virtual void set_item_text(int code, const std::wstring& text) = 0;
    virtual void select_item(int code, int index) = 0;
    virtual int get_selected_item(int code) = 0;
    virtual void enable_item(int code, bool enabled) = 0;

    // A chooser's popup chose entry `index` (-1: dismissed).
    void on_layout_chosen(int index);
    void on_font_chosen(int index);
    // The Print button: with DICOM printers a menu (0 standard, 1 DICOM,
    // -1 dismissed) comes first; `ask` shows it.
    void on_print(const std::function<int()>& ask);
    void on_close();

    std::shared_ptr<oprint_wnd> get_print_wnd() const;
    std::vector<std::wstring> layouts;
};

// The print window: the options window of the controller, the layout area
// and the toolbar; prints the print container's pages on the platform's
// printers or hands them to the DICOM print job.  GUI thread.
class oprint_wnd : public print_wnd
{
public:
    oprint_wnd(std::shared_ptr<application> app, std::shared_ptr<print_controller> owner,
               std::shared_ptr<graphics::container_wnd> source);
    ~oprint_wnd() override;

    std::shared_ptr<print_controller> get_owner() const override { return m_owner; }
    std::shared_ptr<graphics::container_wnd> get_source_container() const override { return m_source; }
    void get_layout_containers(container_list& out) const override;
    void set_layout(const std::wstring& name) override;
    void clear_images(int redraw) override;
    void add_image(const std::shared_ptr<graphics::renderer>& image, int last) override;

    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;
    void arrange_children();
    void set_font_size(int points);
    // 1: a DICOM printer; anything else: the platform's printers.
    void print(int kind);

    // Page composition and drawing on a printing dc.
    void draw_page(platform::dc& d);
    std::shared_ptr<platform::bitmap> render_element(const std::shared_ptr<graphics::renderer>& r, int width,
                                                     int height);

    // The print module's callbacks reach the window through its client.
    static int prepare_pages(const std::shared_ptr<print_module>& module, print_info& info);
    static void page_started(const std::shared_ptr<print_module>& module, platform::dc& d, print_info& info);
    static void draw_on(const std::shared_ptr<print_module>& module, platform::dc* d);

    std::shared_ptr<oprint_layout_wnd> get_layout() const { return m_layout; }
    std::shared_ptr<oprint_toolbar_wnd> get_toolbar() const { return m_toolbar; }
    std::shared_ptr<print_option_wnd> get_options() const { return m_options; }
    std::shared_ptr<print_module> get_print_module() const;
    const std::vector<print_page>& get_pages() const { return m_pages; }

    double left_strip = 100.0;
    int current_page = 0;
    int draw_rect[4] = {0, 0, 0, 0}; // left, top, right, bottom
    double dpi_ratio = 1.0;

protected:
    // The children with their dialogs; the mfc side makes them.
    virtual std::shared_ptr<oprint_layout_wnd> make_layout() = 0;
    virtual std::shared_ptr<oprint_toolbar_wnd> make_toolbar() = 0;
    // Vertical resolution of the screen the print window is on.
    virtual int screen_dpi_y() const { return 96; }
    // Runs the printer selection and then the progress window (DICOM).
    virtual void print_on_dicom_printer();

private:
    void compose_pages(int device_dpi_x, int text_height);
    void draw_cell(platform::dc& d, const print_page_cell& cell, int device_dpi_x, int device_dpi_y);

    std::shared_ptr<print_controller> m_owner;
    std::shared_ptr<graphics::container_wnd> m_source;
    std::shared_ptr<print_option_wnd> m_options;
    std::shared_ptr<oprint_layout_wnd> m_layout;
    std::shared_ptr<oprint_toolbar_wnd> m_toolbar;
    std::shared_ptr<print_module> m_print_module;
    std::vector<print_page> m_pages;
    int m_device_dpi_x = 0; // of the page being printed
    int m_device_dpi_y = 0;
};

// The print window with its dialog (template 3014).
std::shared_ptr<oprint_wnd> create_print_wnd(std::shared_ptr<application> app,
                                             std::shared_ptr<print_controller> owner,
                                             std::shared_ptr<graphics::container_wnd> source);

} // namespace vemi
