/*
 * Keeps the DICOM printer registry in memory: a list of shared printer records with one default
 * among them, plus plain print preferences with getters and setters. Adding or removing a printer
 * broadcasts an event, and the default is kept pointing at a registered printer whenever the list
 * is not empty. The create_ methods build the module, print window and DICOM print module used for
 * a job, each tied to the manager's application.
 */
#include "print/oprint_manager.h"

#include "print/oprint_module.h"
#include "print/oprint_wnd.h"

#include "db/items/dicom_printer_base.h"
#include "print/odicom_print_module.h"

#include <algorithm>

namespace vemi {

oprint_manager::oprint_manager(std::shared_ptr<application> app) : print_manager(std::move(app)) {}

oprint_manager::~oprint_manager() = default;

void oprint_manager::set_client_ae(const std::wstring& title)
{
    m_client_ae = title;
}

std::wstring oprint_manager::get_client_ae() const
{
    return m_client_ae;
}

// A nonzero flag adds and a zero flag removes. Adding refuses, with 0, a null printer or one whose
// ID is already registered; removing returns 1 even when p is not found.
int oprint_manager::register_dicom_printer(const printer& p, int flag)
{
    if (flag) {
        if (!p || find_dicom_printer(p->header().id))
            return 0;
        m_printers.push_back(p);
        // The first printer added becomes the default.
        if (!m_default_printer)
            m_default_printer = p;
        broadcast_object(event_dicom_printer_added, p.get());
        return 1;
    }
    const auto found = std::find(m_printers.begin(), m_printers.end(), p);
    if (p && found != m_printers.end()) {
        if (m_default_printer == p)
            m_default_printer.reset();
        // This copy keeps the record alive after erase drops the list's reference, until every
        // listener has seen it.
        const printer removed = *found; // alive for the listeners
        m_printers.erase(found);
        broadcast_object(event_dicom_printer_removed, removed.get());
    }
    // Picks a default again after a removal: removing default A from [A, B] makes B the default.
    if (!m_default_printer && !m_printers.empty())
        m_default_printer = m_printers.front();
    return 1;
}

// Linear search on the header ID; the first match wins, null when none matches.
print_manager::printer oprint_manager::find_dicom_printer(const std::wstring& id) const
{
    for (const auto& p : m_printers)
        if (p && p->header().id == id)
            return p;
    return nullptr;
}

const print_manager::printer_list& oprint_manager::get_dicom_printers() const
{
    return m_printers;
}

print_manager::printer oprint_manager::get_default_dicom_printer() const
{
    return m_default_printer;
}

// p is not checked against the registered list, and a null p clears the default.
void oprint_manager::set_default_dicom_printer(const printer& p)
{
    m_default_printer = p;
}

std::wstring oprint_manager::get_default_film_size() const
{
    return m_default_film_size;
}

void oprint_manager::set_default_film_size(const std::wstring& size)
{
    m_default_film_size = size;
}

int oprint_manager::get_font_size() const
{
    return m_font_size;
}

void oprint_manager::set_font_size(int points)
{
    m_font_size = points;
}

int oprint_manager::get_original_resolution() const
{
    return m_original_resolution;
}

void oprint_manager::set_original_resolution(int flag)
{
    m_original_resolution = flag;
}

// The module gets the chosen printer and the application; the printer is not looked up in the
// registry.
std::shared_ptr<dicom_print_module> oprint_manager::create_dicom_print_module(const printer& p)
{
    return std::make_shared<odicom_print_module>(get_application(), p);
}

std::shared_ptr<print_module> oprint_manager::create_print_module()
{
    return std::make_shared<oprint_module>(get_application());
}

std::shared_ptr<print_wnd> oprint_manager::create_print_wnd(const std::shared_ptr<print_controller>& controller,
                                                            const std::shared_ptr<graphics::container_wnd>& source)
{
    return vemi::create_print_wnd(get_application(), controller, source);
}

} // namespace vemi
