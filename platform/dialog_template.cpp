/*
 * Turns the line-based text of a dialog template into a dialog_template value, and supplies the
 * arithmetic that converts its points and dialog units into pixels. tokenize splits each line into
 * words, quoted texts and bars. The first word picks the keyword, and a reader walks the remaining
 * tokens to fill texts, integers and bar-joined style expressions whose names resolve through the
 * style_flags table. Any failure abandons the whole parse with a line-numbered reason, so callers
 * never receive a partly filled template. load_dialog_template fetches resource bytes and reports
 * failures on standard error, while mul_div, dialog_dpi, realise_dialog_font and
 * measure_dialog_base_units serve layout at a given scale.
 */
#include "platform/dialog_template.h"

#include "platform/control_messages.h"
#include "platform/font_qt.h"
#include "platform/resources.h"

#include <QFontMetrics>
#include <QString>

#include <array>
#include <cctype>
#include <cmath>
#include <iostream>

namespace vemi::platform {
namespace {

// Pairs a flag name with its bit value; style_flag_value searches the table below for this pair by
// exact name.
struct named_flag
{
    std::string_view name;
    std::uint32_t value;
};

// One flat table holds every flag family. style_flag_value scans it in order and compares names
// byte for byte, so lower-case or abbreviated names are not found and the style line fails.
constexpr std::array style_flags{
    named_flag{"WS_OVERLAPPED", ws::overlapped}, named_flag{"WS_POPUP", ws::popup},
    named_flag{"WS_CHILD", ws::child}, named_flag{"WS_MINIMIZE", ws::minimize},
    named_flag{"WS_VISIBLE", ws::visible}, named_flag{"WS_DISABLED", ws::disabled},
    named_flag{"WS_CLIPSIBLINGS", ws::clip_siblings}, named_flag{"WS_CLIPCHILDREN", ws::clip_children},
    named_flag{"WS_MAXIMIZE", ws::maximize}, named_flag{"WS_CAPTION", ws::caption},
    named_flag{"WS_BORDER", ws::border}, named_flag{"WS_DLGFRAME", ws::dlg_frame},
    named_flag{"WS_VSCROLL", ws::vscroll}, named_flag{"WS_HSCROLL", ws::hscroll},
    named_flag{"WS_SYSMENU", ws::sys_menu}, named_flag{"WS_THICKFRAME", ws::thick_frame},
    named_flag{"WS_GROUP", ws::group}, named_flag{"WS_TABSTOP", ws::tab_stop},
    named_flag{"WS_MINIMIZEBOX", ws::minimize_box}, named_flag{"WS_MAXIMIZEBOX", ws::maximize_box},
    named_flag{"WS_EX_DLGMODALFRAME", ws_ex::dlg_modal_frame},
    named_flag{"WS_EX_NOPARENTNOTIFY", ws_ex::no_parent_notify}, named_flag{"WS_EX_TOPMOST", ws_ex::topmost},
    named_flag{"WS_EX_ACCEPTFILES", ws_ex::accept_files}, named_flag{"WS_EX_TRANSPARENT", ws_ex::transparent},
    named_flag{"WS_EX_TOOLWINDOW", ws_ex::tool_window}, named_flag{"WS_EX_WINDOWEDGE", ws_ex::window_edge},
    named_flag{"WS_EX_CLIENTEDGE", ws_ex::client_edge}, named_flag{"WS_EX_CONTROLPARENT", ws_ex::control_parent},
    named_flag{"WS_EX_STATICEDGE", ws_ex::static_edge}, named_flag{"WS_EX_APPWINDOW", ws_ex::app_window},
    named_flag{"DS_ABSALIGN", ds::abs_align}, named_flag{"DS_SYSMODAL", ds::sys_modal},
    named_flag{"DS_LOCALEDIT", ds::local_edit}, named_flag{"DS_FIXEDSYS", ds::fixed_sys},
    named_flag{"DS_SETFONT", ds::set_font}, named_flag{"DS_MODALFRAME", ds::modal_frame},
    named_flag{"DS_NOIDLEMSG", ds::no_idle_msg}, named_flag{"DS_SETFOREGROUND", ds::set_foreground},
    named_flag{"DS_CONTROL", ds::control}, named_flag{"DS_CENTER", ds::center},
    named_flag{"DS_CENTERMOUSE", ds::center_mouse}, named_flag{"DS_CONTEXTHELP", ds::context_help},
    named_flag{"DS_SHELLFONT", ds::shell_font},
    named_flag{"BS_PUSHBUTTON", bs::push_button}, named_flag{"BS_DEFPUSHBUTTON", bs::def_push_button},
    named_flag{"BS_CHECKBOX", bs::check_box}, named_flag{"BS_AUTOCHECKBOX", bs::auto_check_box},
    named_flag{"BS_RADIOBUTTON", bs::radio_button}, named_flag{"BS_3STATE", bs::three_state},
    named_flag{"BS_AUTO3STATE", bs::auto_three_state}, named_flag{"BS_GROUPBOX", bs::group_box},
    named_flag{"BS_AUTORADIOBUTTON", bs::auto_radio_button}, named_flag{"BS_OWNERDRAW", bs::owner_draw},
    named_flag{"BS_LEFTTEXT", bs::left_text}, named_flag{"BS_LEFT", bs::left}, named_flag{"BS_RIGHT", bs::right},
    named_flag{"BS_CENTER", bs::center}, named_flag{"BS_MULTILINE", bs::multi_line},
    named_flag{"BS_NOTIFY", bs::notify}, named_flag{"BS_FLAT", bs::flat},
    named_flag{"SS_LEFT", ss::left}, named_flag{"SS_CENTER", ss::center}, named_flag{"SS_RIGHT", ss::right},
    named_flag{"SS_NOTIFY", ss::notify}, named_flag{"SS_NOPREFIX", ss::no_prefix},
    named_flag{"SS_CENTERIMAGE", ss::center_image},
    named_flag{"ES_LEFT", es::left}, named_flag{"ES_CENTER", es::center}, named_flag{"ES_RIGHT", es::right},
    named_flag{"ES_MULTILINE", es::multi_line}, named_flag{"ES_PASSWORD", es::password},
    named_flag{"ES_AUTOHSCROLL", es::auto_hscroll}, named_flag{"ES_READONLY", es::read_only},
    named_flag{"ES_WANTRETURN", es::want_return}, named_flag{"ES_NUMBER", es::number},
    named_flag{"LBS_NOTIFY", lbs::notify}, named_flag{"LBS_SORT", lbs::sort},
    named_flag{"LBS_MULTIPLESEL", lbs::multiple_sel}, named_flag{"LBS_OWNERDRAWFIXED", lbs::owner_draw_fixed},
    named_flag{"LBS_OWNERDRAWVARIABLE", lbs::owner_draw_variable}, named_flag{"LBS_HASSTRINGS", lbs::has_strings},
    named_flag{"LBS_EXTENDEDSEL", lbs::extended_sel}, named_flag{"LBS_NOINTEGRALHEIGHT", lbs::no_integral_height},
    named_flag{"SBS_HORZ", sbs::horz}, named_flag{"SBS_VERT", sbs::vert},
    named_flag{"TBS_HORZ", tbs::horz}, named_flag{"TBS_VERT", tbs::vert}, named_flag{"TBS_NOTICKS", tbs::no_ticks},
    named_flag{"TBS_BOTH", tbs::both},
    named_flag{"PBS_SMOOTH", pbs::smooth}, named_flag{"PBS_VERTICAL", pbs::vertical},
};

// Stored as UTF-16 views so each entry can be wrapped in a QString directly;
// is_known_control_class compares against them ignoring case.
constexpr std::array<std::u16string_view, 9> known_classes{
    u"Button", u"Static", u"Edit", u"ListBox", u"ScrollBar", u"msctls_trackbar32",
    u"msctls_progress32", u"SysMonthCal32", u"SysDateTimePick32",
};

// A word is any run of characters without space, bar or quote; a text is a quoted string with its
// escapes removed; a bar is a single separator.
struct token
{
    enum kind_t { word, text, bar } kind = word;
    std::string value;
};

// Appends the tokens of one line to out. Words end at a bar or quote as well as at space, so
// WS_POPUP|WS_CAPTION without spaces still gives three tokens, and abc"x" gives the word abc
// followed by the text x. On failure out may already hold earlier tokens; the caller discards
// them.
bool tokenize(std::string_view line, std::vector<token>& out, std::string& error)
{
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '|') {
            out.push_back({token::bar, "|"});
            ++i;
        } else if (c == '"') {
            std::string value;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    value += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    value += line[i++];
                }
            }
            // Texts cannot span lines: reaching the end of the line inside quotes fails the line.
            if (!closed) {
                error = "unterminated text";
                return false;
            }
            out.push_back({token::text, std::move(value)});
        } else {
            std::string value;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '|' &&
                   line[i] != '"')
                value += line[i++];
            out.push_back({token::word, std::move(value)});
        }
    }
    return true;
}

// Base 0 lets std::stoll accept decimal, 0x hexadecimal and leading-zero octal, so "010" reads as
// 8 and "-5" as -5. The whole word must be consumed, so "12px" yields nothing instead of 12.
// Out-of-range values throw, and like non-numbers they yield nothing.
std::optional<long long> parse_number(const std::string& word)
{
    if (word.empty())
        return std::nullopt;
    std::size_t used = 0;
    try {
        const long long v = std::stoll(word, &used, 0);
        if (used != word.size())
            return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

// Decodes through QString, so malformed UTF-8 is replaced by QString's decoder rather than
// reported.
std::wstring from_utf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toStdWString();
}

// Reads tokens from a position: a text, an integer, a style expression.
class reader
{
public:
    explicit reader(const std::vector<token>& t) : m_tokens(t) {}
    bool at_end() const { return m_pos >= m_tokens.size(); }
    // Each accessor advances past a token only when it succeeds. On failure the position stays
    // put, but every caller then abandons the line.
    bool text(std::wstring& out)
    {
        if (at_end() || m_tokens[m_pos].kind != token::text)
            return false;
        out = from_utf8(m_tokens[m_pos++].value);
        return true;
    }
    bool integer(int& out)
    {
        if (at_end() || m_tokens[m_pos].kind != token::word)
            return false;
        const std::optional<long long> v = parse_number(m_tokens[m_pos].value);
        if (!v)
            return false;
        // Values beyond int's range are narrowed silently rather than rejected.
        out = int(*v);
        ++m_pos;
        return true;
    }
    // Reads one or more items joined by bars and ORs each into out. Example: WS_CHILD | 0x10 |
    // WS_TABSTOP consumes five tokens. A number is cast to 32 bits, so -1 sets every bit. A
    // missing item, including one after a trailing bar, fails without setting error, and the
    // caller then reports a generic malformed line.
    bool flags(std::uint32_t& out, std::string& error)
    {
        out = 0;
        for (;;) {
            if (at_end() || m_tokens[m_pos].kind != token::word)
                return false;
            const std::string& w = m_tokens[m_pos++].value;
            if (const std::optional<long long> v = parse_number(w)) {
                out |= std::uint32_t(*v);
            } else if (const std::optional<std::uint32_t> f = style_flag_value(w)) {
                out |= *f;
            } else {
                error = "unknown style " + w;
                return false;
            }
            // Stopping at the first token that is not a bar leaves that token for the next field;
            // CONTROL relies on this to read the coordinates after the style.
            if (at_end() || m_tokens[m_pos].kind != token::bar)
                return true;
            ++m_pos;
        }
    }

private:
    // Only referenced, so the vector must outlive the reader; parse_dialog_template keeps both in
    // the same loop iteration.
    const std::vector<token>& m_tokens;
    std::size_t m_pos = 0;
};

} // namespace

// A linear search of style_flags; the first exact name match wins.
std::optional<std::uint32_t> style_flag_value(std::string_view name)
{
    for (const named_flag& f : style_flags)
        if (f.name == name)
            return f.value;
    return std::nullopt;
}

// Both sides become QStrings so that the comparison can ignore case: "button" and "BUTTON" both
// match.
bool is_known_control_class(std::wstring_view name)
{
    const QString n = QString::fromWCharArray(name.data(), qsizetype(name.size()));
    for (const std::u16string_view k : known_classes)
        if (n.compare(QString::fromUtf16(k.data(), qsizetype(k.size())), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<dialog_template> parse_dialog_template(std::string_view text, std::string* error)
{
    dialog_template result;
    bool has_size = false;
    int line_number = 0;
    std::string reason;
    // Captures line_number by reference, so the message names whichever line was being read when
    // it is called.
    const auto fail = [&](const std::string& why) -> std::optional<dialog_template> {
        if (error)
            *error = "line " + std::to_string(line_number) + ": " + why;
        return std::nullopt;
    };
    std::size_t start = 0;
    // Using <= also processes the segment after the last newline. Text ending in '\n' therefore
    // yields a final empty line, after which start becomes size + 1 and the loop stops. Empty
    // input is one empty line and then fails for lack of SIZE.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++line_number;
        // Strips a carriage return so CRLF text parses like LF text.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<token> tokens;
        if (!tokenize(line, tokens, reason))
            return fail(reason);
        // '#' marks a comment only when it starts the first word; a line starting with a quoted
        // text is rejected just below.
        if (tokens.empty() || (tokens[0].kind == token::word && tokens[0].value.starts_with('#')))
            continue;
        if (tokens[0].kind != token::word)
            return fail("a keyword must start the line");
        const std::string keyword = tokens[0].value;
        // Copies the tokens after the keyword so the reader starts at the first field.
        std::vector<token> rest(tokens.begin() + 1, tokens.end());
        reader r(rest);
        bool ok = false;
        // Keywords are case-sensitive. A repeated STYLE, EXSTYLE, CAPTION, SIZE or FONT line
        // replaces the earlier value, because flags resets its output first; each CONTROL line
        // appends.
        if (keyword == "STYLE") {
            ok = r.flags(result.style, reason);
        } else if (keyword == "EXSTYLE") {
            ok = r.flags(result.ex_style, reason);
        } else if (keyword == "CAPTION") {
            ok = r.text(result.caption);
        } else if (keyword == "SIZE") {
            // x and y may be negative, but a negative width or height makes the line malformed.
            ok = r.integer(result.x) && r.integer(result.y) && r.integer(result.cx) && r.integer(result.cy) &&
                 result.cx >= 0 && result.cy >= 0;
            has_size = ok;
        } else if (keyword == "FONT") {
            dialog_font f;
            int italic = 0;
            // Any non-zero italic value counts as italic. The point size must lie in 0..65535,
            // while weight and charset are taken as written.
            ok = r.integer(f.point_size) && r.integer(f.weight) && r.integer(italic) && r.integer(f.charset) &&
                 r.text(f.face) && f.point_size >= 0 && f.point_size <= 0xFFFF;
            f.italic = italic != 0;
            result.font = f;
        } else if (keyword == "CONTROL") {
            control_template c;
            // Field order is text, id, class, style, x, y, cx, cy, e.g. CONTROL "OK" 1 "Button"
            // BS_DEFPUSHBUTTON | WS_TABSTOP 10 20 50 14.
            ok = r.text(c.text) && r.integer(c.id) && r.text(c.class_name) && r.flags(c.style, reason) &&
                 r.integer(c.x) && r.integer(c.y) && r.integer(c.cx) && r.integer(c.cy);
            // The class is checked only once the whole line has parsed, so a malformed line
            // reports its own reason first.
            if (ok && !is_known_control_class(c.class_name))
                return fail("unknown control class");
            result.controls.push_back(std::move(c));
        } else {
            return fail("unknown keyword " + keyword);
        }
        // Leftover tokens after the expected fields also fail the line. reason holds a tokenizer
        // or unknown-style message when one was set; otherwise the message names the keyword.
        if (!ok || !r.at_end())
            return fail(reason.empty() ? "malformed " + keyword : reason);
    }
    if (!has_size) {
        line_number = 0;
        return fail("no SIZE line");
    }
    return result;
}

std::optional<dialog_template> load_dialog_template(int id)
{
    // An empty span is treated as a missing resource, whether the resource is absent or has no
    // bytes.
    const std::span<const std::uint8_t> bytes = resources::find("DIALOG", id);
    if (bytes.empty()) {
        std::cerr << "dialog template " << id << ": no such resource\n";
        return std::nullopt;
    }
    std::string error;
    std::optional<dialog_template> t =
        parse_dialog_template(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error);
    if (!t)
        std::cerr << "dialog template " << id << ": " << error << "\n";
    return t;
}

// Rounds half away from zero by adding half the divisor to the magnitude before dividing, then
// restoring the sign. Examples: mul_div(3, 5, 2) is (15 + 1) / 2 = 8 and mul_div(-3, 5, 2) is -8.
// mul_div(8, 96, 72) is (768 + 36) / 72 = 11. The 64-bit product keeps a * b from overflowing int.
int mul_div(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    const long long half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long magnitude = (product < 0 ? -product : product) + half;
    const long long q = magnitude / (c < 0 ? -static_cast<long long>(c) : c);
    return int(negative ? -q : q);
}

int dialog_dpi(double scale)
{
    // Scale 1.5 gives 144. A zero, negative or NaN scale fails the > 0 test and gives 96.
    return int(std::lround(96.0 * (scale > 0 ? scale : 1.0)));
}

font realise_dialog_font(const dialog_font& f, double scale)
{
    font result;
    result.face = f.face;
    // A point size of 0 falls back to 8. At scale 1 this gives -mul_div(8, 96, 72) = -11, and at
    // scale 1.5 it gives -16. The charset is not carried into the font.
    result.height = -mul_div(f.point_size > 0 ? f.point_size : 8, dialog_dpi(scale), 72);
    result.weight = f.weight;
    result.italic = f.italic;
    return result;
}

dialog_base_units measure_dialog_base_units(const font& f)
{
    const QFontMetrics metrics(qt::to_qfont(f));
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Halving the average of the 52 letters with rounding: a total width of 312 gives 312 / 26 =
    // 12, then (12 + 1) / 2 = 6.
    return {(width / 26 + 1) / 2, metrics.height()};
}

} // namespace vemi::platform
