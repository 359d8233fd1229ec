/*
 * Gives each print_manager operation a neutral body: setters discard their argument, getters
 * answer empty strings, zero or empty pointers, and the module factories make nothing. A derived
 * manager overrides these; create_print_wnd has no body here.
 */
#include "graphics/print_manager.h"

namespace vemi {

print_manager::print_manager(std::shared_ptr<application> app) : base(std::move(app)) {}

print_manager::~print_manager() = default;

void print_manager::set_client_ae(const std::wstring&) {}

std::wstring print_manager::get_client_ae() const
{
    return {};
}

int print_manager::register_dicom_printer(const printer&, int)
{
    return 0;
}

print_manager::printer print_manager::find_dicom_printer(const std::wstring&) const
{
    return nullptr;
}

const print_manager::printer_list& print_manager::get_dicom_printers() const
{
    // One function-local static shared by every manager, so the returned reference stays valid
    // after the call.
    static const printer_list none;
    return none;
}

print_manager::printer print_manager::get_default_dicom_printer() const
{
    return nullptr;
}

void print_manager::set_default_dicom_printer(const printer&) {}

std::wstring print_manager::get_default_film_size() const
{
    return {};
}

void print_manager::set_default_film_size(const std::wstring&) {}

int print_manager::get_font_size() const
{
    return 0;
}

void print_manager::set_font_size(int) {}

int print_manager::get_original_resolution() const
{
    return 0;
}

void print_manager::set_original_resolution(int) {}

std::shared_ptr<dicom_print_module> print_manager::create_dicom_print_module(const printer&)
{
    return nullptr;
}

std::shared_ptr<print_module> print_manager::create_print_module()
{
    return nullptr;
}

int print_manager::save_settings(const printer&)
{
    return 0;
}

int print_manager::load_settings()
{
    // Answers 1, while save_settings answers 0.
    return 1;
}

} // namespace vemi
