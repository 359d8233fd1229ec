#pragma once

#include "core/object.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

class dicom_print_module;
class print_controller;
class print_module;
class print_wnd;
namespace db {
class dicom_printer_base;
}
namespace graphics {
class container_wnd;
}

// Application events of the printer list: (printer record address, 0).
constexpr int event_dicom_printer_added = 1810;
constexpr int event_dicom_printer_removed = 1811;
constexpr int event_dicom_printer_changed = 1812;

// The printing subsystem as the view types reach it through the
// application (application::get_print_manager): the DICOM printers with
// the default one, the calling AE title, the print font size and the
// original-resolution choice, and the factory of the print modules and the
// print window.  The operations answer neutral values here; the
// application's manager (print/) gives them their bodies.  GUI thread,
// except create_dicom_print_module, which the print worker calls.
class print_manager : public base
{
public:
    using printer = std::shared_ptr<db::dicom_printer_base>;
    using printer_list = std::vector<printer>;

    explicit print_manager(std::shared_ptr<application> app);
    ~print_manager() override;

    virtual void set_client_ae(const std::wstring& title);
    virtual std::wstring get_client_ae() const;
    // Flag 1 adds (0 when the ID is taken), 0 removes by identity (1).
    virtual int register_dicom_printer(const printer& p, int flag);
    // The first printer whose ID is exactly `id`; empty when none.
    virtual printer find_dicom_printer(const std::wstring& id) const;
    virtual const printer_list& get_dicom_printers() const;
    virtual printer get_default_dicom_printer() const;
    // Stored as given (no check that it is listed).
    virtual void set_default_dicom_printer(const printer& p);
    virtual std::wstring get_default_film_size() const;
    virtual void set_default_film_size(const std::wstring& size);
    virtual int get_font_size() const;
    virtual void set_font_size(int points);
    virtual int get_original_resolution() const;
    virtual void set_original_resolution(int flag);
    // A new DICOM print module bound to `p`; any thread.
    virtual std::shared_ptr<dicom_print_module> create_dicom_print_module(const printer& p);
    // A new module of the platform's own printing; empty until it exists.
    virtual std::shared_ptr<print_module> create_print_module();
    // A new print window (without its dialog) for `controller`, printing
    // from `source`; empty when none can be made.
    virtual std::shared_ptr<print_wnd> create_print_wnd(const std::shared_ptr<print_controller>& controller,
                                                        const std::shared_ptr<graphics::container_wnd>& source) = 0;
    // Stores the "Print" settings; 1 when written.
    virtual int save_settings(const printer& p);
    // Reads the "Print" settings; always 1.
    virtual int load_settings();
};

} // namespace vemi
