#pragma once

#include <functional>
#include <string>

// The desktop's handlers of documents and addresses.  GUI thread.
namespace vemi::platform::shell {

// Opens `url` (an absolute address with its scheme, "https://...") with the
// desktop's handler of that scheme, the web browser for web addresses, in a
// normal window.  False for an empty or malformed address, one without a
// scheme, or when the desktop has no handler.
bool open_url(const std::wstring& url);

// What open_url hands a well-formed address to; it answers whether the
// address was opened.  Empty: the desktop's handler (the default).  Tests
// install their own so that nothing is launched.
using url_opener = std::function<bool(const std::wstring& url)>;
void set_url_opener(url_opener opener);

} // namespace vemi::platform::shell
