#include "database/page/find_files_walk.h"

#include "core/text/text_utils.h"

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include <dirent.h>

namespace vemi {

namespace {

std::string join(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

struct walker
{
    std::list<std::wstring>& out;
    const std::atomic<int>& cancel;
    const std::function<void(const std::wstring&)>& on_folder;
    const std::function<void()>& on_file;
    std::set<std::pair<dev_t, ino_t>> entered;

    void walk(const std::string& folder)
    {
        struct stat own{};
        if (::stat(folder.c_str(), &own) != 0 || !S_ISDIR(own.st_mode))
            return;
        if (!entered.insert({own.st_dev, own.st_ino}).second)
            return; // entered already (a link back up the tree)
        if (on_folder)
            on_folder(from_utf8(folder));
        DIR* listing = ::opendir(folder.c_str());
        if (!listing)
            return;
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(listing))
            names.emplace_back(e->d_name);
        ::closedir(listing);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (cancel.load())
                return;
            if (name.empty() || name.back() == '.')
                continue;
            const std::string path = join(folder, name);
            if (path.size() >= PATH_MAX)
                continue;
            struct stat st{};
            if (::stat(path.c_str(), &st) != 0)
                continue; // gone, or a link that leads nowhere
            if (S_ISDIR(st.st_mode)) {
                walk(path);
            } else if (S_ISREG(st.st_mode)) {
                out.push_back(from_utf8(path));
                if (on_file)
                    on_file();
            }
        }
    }
};

} // namespace

void walk_folder(const std::wstring& folder, std::list<std::wstring>& out, const std::atomic<int>& cancel,
                 const std::function<void(const std::wstring&)>& on_folder, const std::function<void()>& on_file)
{
    walker w{out, cancel, on_folder, on_file, {}};
    const std::string start = to_utf8(folder);
    if (start.empty() || start.size() >= PATH_MAX)
        return;
    w.walk(start);
}

} // namespace vemi
