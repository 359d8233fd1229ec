/*
 * Turns a local folder path into a percent-encoded file address and asks the platform shell to
 * open it. A second variant shows the localised failure text and the folder in a message box over
 * a window when the shell does not open it.
 */
#include "gui/folder_url.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "gui/wnd.h"
#include "platform/shell.h"

namespace vemi {

namespace {

// The unreserved URL characters plus '/', so path separators pass through unencoded.
bool kept_as_is(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

} // namespace

std::wstring make_file_url(const std::wstring& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::wstring url = L"file://";
    for (const unsigned char c : to_utf8(path)) {
        if (kept_as_is(c)) {
            url += wchar_t(c);
        } else {
            // Every other byte becomes '%' and two upper-case hex digits: a space (0x20) gives
            // "%20", and the UTF-8 bytes C3 A9 of 'é' give "%C3%A9".
            url += L'%';
            url += wchar_t(hex[c >> 4]);
            url += wchar_t(hex[c & 0x0F]);
        }
    }
    return url;
}

bool open_folder_in_shell(const std::wstring& folder)
{
    return !folder.empty() && platform::shell::open_url(make_file_url(folder));
}

bool open_folder_or_tell(wnd& owner, const std::wstring& folder)
{
    if (folder.empty())
        return false;
    if (open_folder_in_shell(folder))
        return true;
    const auto& app = owner.get_application();
    // Without an application the text is empty and the button reads "OK", so the message still
    // names the folder.
    const std::wstring text = app ? app->get_localisation_table()["GEN_OPEN_FOLDER_FAILED"] : std::wstring();
    const std::wstring ok = app ? app->get_localisation_table()["GEN_OK"] : std::wstring(L"OK");
    owner.show_message(text + L"\n" + folder, 1, ok, L"", L"");
    return false;
}

} // namespace vemi
