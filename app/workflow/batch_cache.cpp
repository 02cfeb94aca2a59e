#include "app/workflow/batch_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr char kCacheFolder[] = "/btmagnet";
constexpr char kCacheName[] = "/catalog.sqlite";

bool IsAbsoluteFolder(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// Makes `folder` and any folder missing above it, each readable by its owner alone.
bool MakeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        struct stat status {};
        if (stat(part.c_str(), &status) != 0 && (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST))
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat status {};
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The moment in UTC, as 20261213T221500Z: the suffix of a cache set aside.
std::string UtcStamp()
{
    const time_t now = time(nullptr);
    tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    const size_t length = strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return {text, length};
}

}  // namespace

std::string BatchCacheFile(const char* xdgCacheHome, const char* home, const char* noCache)
{
    if (noCache != nullptr && noCache[0] != '\0' && std::strcmp(noCache, "0") != 0)
        return {};
    std::string folder;
    if (IsAbsoluteFolder(xdgCacheHome))
        folder = xdgCacheHome;
    else if (IsAbsoluteFolder(home))
        folder = std::string(home) + "/.cache";
    else
        return {};
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + kCacheFolder + kCacheName;
}

std::string BatchCacheFileOfEnvironment()
{
    return BatchCacheFile(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"), std::getenv("BTMAGNET_NO_CACHE"));
}

Catalog* BatchCache::Open()
{
    if (catalog_ != nullptr || givenUp_ || file_.empty())
        return catalog_.get();
    if (!MakeFolders(file_.substr(0, file_.rfind('/')))) {
        givenUp_ = true;
        return nullptr;
    }
    std::string error;
    // A file this process may not write would fail every group; it goes aside at once.
    if (access(file_.c_str(), F_OK) != 0 || access(file_.c_str(), W_OK) == 0)
        catalog_ = Catalog::Open(file_, error);
    if (catalog_ == nullptr && SetAside())
        catalog_ = Catalog::Open(file_, error);
    givenUp_ = catalog_ == nullptr;
    current_.store(catalog_.get(), std::memory_order_release);
    return catalog_.get();
}

void BatchCache::AfterBatch()
{
    if (catalog_ == nullptr || catalog_->Error().empty())
        return;
    Close();
    givenUp_ = !SetAside();
}

void BatchCache::Close()
{
    current_.store(nullptr, std::memory_order_release);
    catalog_.reset();
}

bool BatchCache::SetAside()
{
    const std::string aside = file_ + ".broken-" + UtcStamp();
    if (std::rename(file_.c_str(), aside.c_str()) != 0)
        return false;
    // Its log and shared memory go with it: beside a new file they would be taken for its own.
    for (const char* suffix : {"-wal", "-shm"})
        if (std::rename((file_ + suffix).c_str(), (aside + suffix).c_str()) != 0 && errno != ENOENT)
            std::remove((file_ + suffix).c_str());
    return true;
}
