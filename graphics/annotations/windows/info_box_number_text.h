#pragma once

#include <string>

namespace vemi::graphics {

// printf of one or two doubles ("%0.3lf", "%0.2lf / %0.2lf px") with a
// decimal point whatever the thread's LC_NUMERIC says.
std::wstring format_c_number(const char* format, double a, double b = 0);

// Runs the C library's number formatting of this thread in the C locale
// while it lives (the export's texts never take a decimal comma).
class c_numeric_scope
{
public:
    c_numeric_scope();
    ~c_numeric_scope();
    c_numeric_scope(const c_numeric_scope&) = delete;
    c_numeric_scope& operator=(const c_numeric_scope&) = delete;

private:
    void* m_c_locale = nullptr;
    void* m_previous = nullptr;
};

} // namespace vemi::graphics
