/*
 * Opens an address with the desktop's handler once it parses in strict mode as an absolute address
 * with a scheme. A handler set through set_url_opener, kept in one function-local static shared by
 * both functions, takes the place of QDesktopServices while it is non-empty.
 */
#include "platform/shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <utility>

namespace vemi::platform::shell {

namespace {

url_opener& installed_opener()
{
    static url_opener opener;
    return opener;
}

} // namespace

bool open_url(const std::wstring& url)
{
    if (url.empty())
        return false;
    const QUrl address(QString::fromStdWString(url), QUrl::StrictMode);
    if (!address.isValid() || address.isRelative() || address.scheme().isEmpty())
        return false;
    // An empty std::function converts to false, so setting an empty opener brings back the
    // desktop's handler.
    if (const url_opener& opener = installed_opener())
        return opener(url);
    return QDesktopServices::openUrl(address);
}

void set_url_opener(url_opener opener)
{
    installed_opener() = std::move(opener);
}

} // namespace vemi::platform::shell
