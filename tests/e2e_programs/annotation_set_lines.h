#pragma once

// What the test programs print of an annotation set: one line
// "item <position> <name>|<label>|<label>..." per item of its default
// entry, non-ASCII characters as '?'.

#include "db/preferences/annotation_set_base.h"

#include <cstdio>
#include <string>

namespace vemi::testing {

inline std::string ascii_text(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

inline void print_annotation_items(const db::annotation_set_base<wchar_t>& set)
{
    const auto entry = set.get_default_modality();
    for (int p = 0; entry && p < 8; ++p)
        for (const auto& line : entry->get_container(p)->get_items()) {
            std::string text = "item " + std::to_string(p) + " " + ascii_text(line->get_name());
            for (const auto& c : line->get_contents())
                text += "|" + ascii_text(c->get_label());
            std::printf("%s\n", text.c_str());
        }
}

} // namespace vemi::testing
