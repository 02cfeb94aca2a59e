/*
 * Relays every batch event to the next sink while keeping the catalog in step. Note stores or
 * forgets each file of this share and records its path hash; the folder events collect roots and
 * unreadable folders. Finish, called last, sorts the hashes, drops unkept entries under each root
 * when the walk was whole, then flushes.
 */
#include "catalog/catalog_sink.h"

#include <algorithm>

#include "catalog/catalog_read.h"

namespace {

uint64_t PathHash(std::string_view path)
{
    return std::hash<std::string_view>{}(path);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

void CatalogSink::FolderEntered(const std::string& folder)
{
    // A folder outside the one walked now starts the walk of another input.
    if (root_.empty() || !StartsWith(folder, root_)) {
        // Example: with root_ "/a/", "/a/b/" stays in this walk, while "/c/" becomes a new root.
        root_ = folder;
        roots_.push_back(folder);
    }
    next_.FolderEntered(folder);
}

void CatalogSink::FolderUnreadable(const std::string& folder, int error)
{
    unreadable_.push_back(folder);
    next_.FolderUnreadable(folder, error);
}

void CatalogSink::Note(const std::string& path, FileResult* result)
{
    // Results of other types, and paths outside the share, leave the catalog untouched.
    if (auto* note = dynamic_cast<CatalogNote*>(result); note != nullptr && note->inShard) {
        met_.push_back(PathHash(path));
        if (note->toStore)
            catalog_.Store(std::move(*note->toStore));
        else if (!note->fromCatalog)
            catalog_.Forget(path);  // what it holds now is not known: no entry is better than an old one
    }
}

void CatalogSink::FileDone(std::string path, std::unique_ptr<FileResult> result)
{
    Note(path, result.get());
    next_.FileDone(std::move(path), std::move(result));
}

void CatalogSink::FileBegunAndDone(std::string path, std::unique_ptr<FileResult> result)
{
    Note(path, result.get());
    next_.FileBegunAndDone(std::move(path), std::move(result));
}

bool CatalogSink::Kept(std::string_view path) const
{
    // An entry stays when another share owns it, its path was met, or it lies under an unreadable
    // folder.
    if ((inShare_ && !inShare_(path)) || std::binary_search(met_.begin(), met_.end(), PathHash(path)))
        return true;
    return std::any_of(unreadable_.begin(), unreadable_.end(),
                       [path](const std::string& folder) { return StartsWith(path, folder); });
}

bool CatalogSink::Finish(bool walkedWhole)
{
    // Sorting must come first: Kept, called by DropUnder, binary-searches met_.
    std::sort(met_.begin(), met_.end());
    if (walkedWhole)
        for (const std::string& root : roots_)
            catalog_.DropUnder(root, [this](std::string_view path) { return Kept(path); });
    return catalog_.Flush();
}
