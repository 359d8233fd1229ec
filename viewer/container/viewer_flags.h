#pragma once

#include <memory>

namespace vemi {
class application;
}

namespace vemi::viewer {

// 1 when the property `key` of group "VIEWER" in "PS_GENERAL" is the
// unsigned char 1: of the user's preference set, or (with `site_too`) of
// the site's when the user has none.  Any other value, a missing property
// or a read error: 0.
int viewer_flag_is_one(const std::shared_ptr<application>& app, const wchar_t* key, bool site_too);

} // namespace vemi::viewer
