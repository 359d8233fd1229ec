/*
 * Reads one viewer flag from the preference sets. The user's set is tried first. The site's set is
 * used only when `site_too` is set and the user has no set. The answer is 1 only when the read
 * succeeds and the value found is 1.
 */
#include "viewer/container/viewer_flags.h"

#include "core/application.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"

namespace vemi::viewer {

int viewer_flag_is_one(const std::shared_ptr<application>& app, const wchar_t* key, bool site_too)
{
    if (!app)
        return 0;
    std::shared_ptr<application::preference_set> site;
    // `site` can be filled only through this out-pointer, so without `site_too` it stays empty and
    // the fallback on the next line leaves `set` null.
    auto set = app->get_preference_set(site_too ? &site : nullptr);
    if (!set)
        set = site;
    const auto general = set ? set->find_property_set(L"PS_GENERAL") : nullptr;
    const auto viewer = general ? general->find_group(L"VIEWER") : nullptr;
    if (!viewer)
        return 0;
    int error = 0;
    int missing = 0;
    const int value = viewer->get_uchar(key, error, &missing);
    // A missing property or a read error gives 0 even when `value` happens to hold 1.
    return error == 0 && missing == 0 && value == 1 ? 1 : 0;
}

} // namespace vemi::viewer
