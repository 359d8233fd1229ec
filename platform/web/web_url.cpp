// The page's URL texts of local files.  Kept apart from the view (it needs
// the toolkit's core alone), so that the fuzz replay of what pages ask for
// builds without the web engine.

#include "platform/web/web_view.h"

#include <QString>
#include <QUrl>

namespace vemi::platform {

std::wstring web_view::file_url(const std::wstring& path)
{
    // A path that begins with several separators names the same file as
    // with one; the toolkit would take the text after "//" for a host and
    // lose the path ("///a/b" gave "file://").
    const std::size_t name = path.find_first_not_of(L'/');
    const std::size_t separators = name == std::wstring::npos ? path.size() : name;
    const std::wstring local = separators > 1 ? path.substr(separators - 1) : path;
    return QUrl::fromLocalFile(QString::fromStdWString(local)).toString(QUrl::FullyEncoded).toStdWString();
}

std::wstring web_view::path_of_url(const std::wstring& url)
{
    const QUrl parsed(QString::fromStdWString(url), QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.isLocalFile())
        return url;
    return parsed.toLocalFile().toStdWString();
}

} // namespace vemi::platform
