/*
 * Lists every regular file under a folder, depth first and in byte order of names within each
 * folder, as wide-character paths appended to the caller's list. walk_folder converts the start
 * folder to UTF-8 and hands it to a walker. The walker holds references to the caller's list,
 * cancel flag and callbacks, plus the set of (device, inode) pairs entered so far, which stops
 * link loops. Each folder is read completely and closed before any of its entries is visited, so
 * only one listing is open at a time however deep the recursion goes.
 */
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

// A trailing "/" is not doubled: "a/" with "b" gives "a/b", and so does "a" with "b". walk_folder
// rejects an empty start, so folder is never empty here.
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
        // insert reports false for a pair already present, so a folder reached again by another
        // path is skipped after its first visit.
        if (!entered.insert({own.st_dev, own.st_ino}).second)
            return; // entered already (a link back up the tree)
        // Called before the listing is opened, so a folder that cannot be listed is still
        // reported.
        if (on_folder)
            on_folder(from_utf8(folder));
        DIR* listing = ::opendir(folder.c_str());
        if (!listing)
            return;
        // The listing's own type saves a stat per plain file; links and
        // unknown types are looked at through stat (which follows links).
        std::vector<std::pair<std::string, unsigned char>> entries;
        while (const dirent* e = ::readdir(listing))
            entries.emplace_back(e->d_name, e->d_type);
        ::closedir(listing);
        // Pairs compare by name first. Names in one listing are distinct, so the type never
        // decides, and the order is by byte value: upper case comes before lower case.
        std::sort(entries.begin(), entries.end());
        for (const auto& [name, type] : entries) {
            // A nested walk that sees the flag returns, and each caller up the chain sees it at
            // its next entry, so the whole walk unwinds.
            if (cancel.load())
                return;
            if (name.empty() || name.back() == '.')
                continue;
            const std::string path = join(folder, name);
            if (path.size() >= PATH_MAX)
                continue;
            bool is_folder = type == DT_DIR;
            bool is_file = type == DT_REG;
            if (!is_folder && !is_file && (type == DT_LNK || type == DT_UNKNOWN)) {
                struct stat st{};
                if (::stat(path.c_str(), &st) != 0)
                    continue; // gone, or a link that leads nowhere
                is_folder = S_ISDIR(st.st_mode);
                is_file = S_ISREG(st.st_mode);
            }
            if (is_folder) {
                walk(path);
            } else if (is_file) {
                // Appends without clearing, so entries already in out stay ahead of this walk's
                // paths.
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
