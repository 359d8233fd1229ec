#include "app/data_folders.h"

#include "core/text/text_utils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vemi {

namespace fs = std::filesystem;

std::wstring executable_folder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return from_utf8(exe.parent_path().string());
}

namespace {

// True when `path` is a folder (not a link) owned by this user and closed to
// group and others; `why` says what is wrong otherwise.
bool is_private_folder(const std::string& path, std::string& why)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        why = "it is a symbolic link";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = "it is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        why = "it belongs to another user";
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        why = "it is open to other users";
        return false;
    }
    return true;
}

std::string fresh_folder(const std::string& prefix)
{
    std::string pattern = prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        return {};
    return std::string(buffer.data());
}

} // namespace

std::wstring prepare_private_temporary_folder(const std::wstring& base)
{
    std::string base_path = to_utf8(base);
    if (base_path.empty()) {
        std::error_code ec;
        base_path = fs::temp_directory_path(ec).string();
        if (ec || base_path.empty())
            base_path = "/tmp";
    }
    const std::string prefix = (fs::path(base_path) / ("vemi-" + std::to_string(::geteuid()))).string();

    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
        std::cerr << "vemi: cannot create the temporary folder " << prefix << ": " << std::strerror(errno) << '\n';
        return {};
    }
    std::string why;
    if (is_private_folder(prefix, why))
        return from_utf8(prefix);

    const std::string fresh = fresh_folder(prefix);
    std::cerr << "vemi: the temporary folder " << prefix << " is refused (" << why << ")";
    if (fresh.empty()) {
        std::cerr << "; no private folder could be made\n";
        return {};
    }
    std::cerr << "; using " << fresh << " for this run\n";
    return from_utf8(fresh);
}

} // namespace vemi
