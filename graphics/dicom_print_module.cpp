/*
 * Defines only the constructor, which hands the application to base and keeps the printer, and the
 * defaulted destructor.
 */
#include "graphics/dicom_print_module.h"

namespace vemi {

dicom_print_module::dicom_print_module(std::shared_ptr<application> app,
                                       std::shared_ptr<db::dicom_printer_base> p)
    : base(std::move(app)), printer(std::move(p))
{
}

dicom_print_module::~dicom_print_module() = default;

} // namespace vemi
