#pragma once

#include <string>

namespace vemi::platform {

// A device-context font described the way preference files and dialog
// templates describe one.  The face may be a family name of the original
// desktop system ("MS Shell Dlg", "Arial", "MS Gothic", ...): it is mapped to
// an installed family when the font is realised.
struct font
{
    std::wstring face;
    // Pixels.  Negative: the character (em) height; positive: the cell height
    // (ascent + descent); 0: the default height.
    int height = 0;
    int weight = 400;        // 100 to 900; 400 normal, 700 bold; 0 means normal
    bool italic = false;
    bool underline = false;

    friend bool operator==(const font&, const font&) = default;
};

// The font a fresh dc and the toolkit's controls start with.
font default_gui_font();

// Measures of a realised font, in pixels.
struct text_metrics
{
    int height = 0;            // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0;  // height minus the em height
    int external_leading = 0;  // extra space the font asks for between lines
    int ave_char_width = 0;
    int max_char_width = 0;
    int weight = 0;
};

// The installed family a face name is drawn with: the face itself when it is
// installed, the mapped family for the known names of the original desktop
// system, otherwise the face unchanged (the toolkit then falls back).
std::wstring installed_family(const std::wstring& face);

} // namespace vemi::platform
