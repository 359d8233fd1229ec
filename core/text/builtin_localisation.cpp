/*
 * Decodes the three built-in UTF-8 blocks into wide text once, then hands out views of them,
 * either one at a time, as the set load_localisation_table takes, or already built into a table
 * for a language code.
 */
#include "core/text/builtin_localisation.h"

#include "core/text/text_utils.h"

#include <string>

namespace vemi::core {

std::wstring_view builtin_localisation_text(builtin_language language)
{
    // The first call builds all three statics, whatever language it asks for; later calls only
    // return views into them.
    static const std::wstring english = from_utf8(builtin_localisation_utf8(builtin_language::english));
    static const std::wstring french = from_utf8(builtin_localisation_utf8(builtin_language::french));
    static const std::wstring japanese = from_utf8(builtin_localisation_utf8(builtin_language::japanese));
    switch (language) {
    case builtin_language::english:
        return english;
    case builtin_language::french:
        return french;
    case builtin_language::japanese:
        return japanese;
    }
    return {};
}

localisation_blocks builtin_localisation_blocks()
{
    return {builtin_localisation_text(builtin_language::english),
            builtin_localisation_text(builtin_language::french),
            builtin_localisation_text(builtin_language::japanese)};
}

localisation_table load_builtin_localisation_table(std::wstring_view language_code)
{
    return load_localisation_table(builtin_localisation_blocks(), language_code);
}

} // namespace vemi::core
