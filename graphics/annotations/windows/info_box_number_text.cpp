/*
 * Formats numbers with a C-locale decimal point. format_c_number prints into a 160-byte buffer,
 * which truncates longer output, while a c_numeric_scope holds the thread's numeric locale at C.
 * It then widens the text byte by byte.
 */
#include "graphics/annotations/windows/info_box_number_text.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace vemi::graphics {

std::wstring format_c_number(const char* format, double a, double b)
{
    char text[160];
    {
        const c_numeric_scope c_numbers;
        std::snprintf(text, sizeof text, format, a, b);
    }
    std::wstring out;
    for (const char* p = text; *p; ++p)
        out.push_back(static_cast<unsigned char>(*p));
    return out;
}

c_numeric_scope::c_numeric_scope()
{
    const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    // On failure the thread's locale stays as it was, and the destructor does nothing.
    if (c == static_cast<locale_t>(nullptr))
        return;
    m_c_locale = c;
    m_previous = uselocale(c);
}

c_numeric_scope::~c_numeric_scope()
{
    if (!m_c_locale)
        return;
    uselocale(static_cast<locale_t>(m_previous));
    freelocale(static_cast<locale_t>(m_c_locale));
}

} // namespace vemi::graphics
