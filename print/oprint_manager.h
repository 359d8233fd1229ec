/*
 * Declares the in-memory printer registry that ogprint_manager extends with settings persistence.
 */
#pragma once

#include "graphics/print_manager.h"

namespace vemi {

// The printer registry: every operation of print_manager except the
// settings, which ogprint_manager adds.  Takes no lock: GUI thread, except
// create_dicom_print_module (the print worker, with the printer its job
// already holds).
class oprint_manager : public print_manager
{
public:
    explicit oprint_manager(std::shared_ptr<application> app);
    ~oprint_manager() override;

    void set_client_ae(const std::wstring& title) override;
    std::wstring get_client_ae() const override;
    int register_dicom_printer(const printer& p, int flag) override;
    printer find_dicom_printer(const std::wstring& id) const override;
    const printer_list& get_dicom_printers() const override;
    printer get_default_dicom_printer() const override;
    void set_default_dicom_printer(const printer& p) override;
    std::wstring get_default_film_size() const override;
    void set_default_film_size(const std::wstring& size) override;
    int get_font_size() const override;
    void set_font_size(int points) override;
    int get_original_resolution() const override;
    void set_original_resolution(int flag) override;
    std::shared_ptr<dicom_print_module> create_dicom_print_module(const printer& p) override;
    std::shared_ptr<print_module> create_print_module() override;
    std::shared_ptr<print_wnd> create_print_wnd(const std::shared_ptr<print_controller>& controller,
                                                const std::shared_ptr<graphics::container_wnd>& source) override;
    // Declared again as pure, so oprint_manager cannot be created on its own; ogprint_manager
    // supplies both settings methods.
    int save_settings(const printer& p) override = 0;
    int load_settings() override = 0;

protected:
    // Default client AE title, kept until load_settings reads "Client AE".
    std::wstring m_client_ae = L"DIVAVEDAV";
    printer_list m_printers;
    printer m_default_printer;
    // Default film size ID; neither load_settings nor save_settings in ogprint_manager reads or
    // writes it.
    std::wstring m_default_film_size = L"14INX17IN";
    int m_font_size = 12;
    // load_settings keeps this at 0 or 1.
    int m_original_resolution = 0;
};

} // namespace vemi
