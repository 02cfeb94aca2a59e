#pragma once
// The window's cache: a catalog of its own (catalog/catalog.h) through which a batch over files
// seen before opens only those whose identity changed, and shows the same rows as if it had read
// them all. A cache that cannot be opened or used is set aside, renamed beside itself, and the
// batch goes on with a fresh one, or without one when even that fails: the user is not asked.
// Qt-free.

#include <atomic>
#include <memory>
#include <string>

#include "catalog/catalog.h"

// Where the window keeps its cache: $XDG_CACHE_HOME/btmagnet/catalog.sqlite, or
// $HOME/.cache/btmagnet/catalog.sqlite when XDG_CACHE_HOME is unset, empty or not absolute.
// Empty (no cache) when `noCache` (BTMAGNET_NO_CACHE) is set to anything but "" or "0", or when
// neither variable names an absolute folder. Any argument may be null.
[[nodiscard]] std::string BatchCacheFile(const char* xdgCacheHome, const char* home, const char* noCache);
// BatchCacheFile of the process's environment.
[[nodiscard]] std::string BatchCacheFileOfEnvironment();

class BatchCache final {
public:
    explicit BatchCache(std::string file) : file_(std::move(file)) {}

    // The cache, opened on first use: its folder made (0700) when missing; a file that is no
    // catalog this version can use set aside and a fresh one made. Null when there is none to
    // be had. On the batch's thread, before the batch runs.
    Catalog* Open();
    // The cache opened, for the batch's converters; null when none.
    [[nodiscard]] Catalog* Current() const { return current_.load(std::memory_order_acquire); }
    // After a batch, once its changes are written: a cache that met an error is closed and set
    // aside; the next batch makes a fresh one.
    void AfterBatch();

    [[nodiscard]] const std::string& File() const { return file_; }

private:
    // Renames the cache (and its log) beside itself; false when that fails too.
    bool SetAside();
    void Close();

    const std::string file_;
    std::unique_ptr<Catalog> catalog_;
    std::atomic<Catalog*> current_{nullptr};
    bool givenUp_ = false;  // no cache can be had this session
};
