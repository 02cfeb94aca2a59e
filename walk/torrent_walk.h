#pragma once
// The walk of a batch conversion: every "*.torrent" file under a folder, one step at a time, for
// the window's batch and the command line alike. No Qt; POSIX underneath.
//
// Order and rules:
// - A folder is entered (FolderEntered), then its "*.torrent" files come (File; the suffix is
//   matched without regard to ASCII letter case, IsTorrentFileName; regular files and links to
//   them, hidden ones included) in name order (NameOrderLess). When the folder could be listed,
//   FolderFilesDone follows. Then each subfolder is walked in the same way, depth first, in name
//   order.
// - Subfolders whose names begin with "." are not entered; symbolic links to folders are.
// - No folder is entered twice (device and inode): a link loop ends. A subfolder entered since
//   its parent was listed is passed over when its turn comes. Walks that share their entered
//   folders (ShareEnteredFolders) enter none twice between them: a root one of them entered
//   already gives no step at all.
// - Folders of the kernel's virtual file systems (proc, sysfs, devtmpfs, cgroup...) hold no
//   user files and are not entered: KernelFolderSkipped says so, and nothing else comes from
//   them. A root folder of that kind is entered first, with nothing in it.
// - A folder that cannot be opened or listed is entered, then FolderUnreadable says why, and
//   nothing else comes from it.
//
// The walk keeps an explicit stack instead of recursing, so a tree of any depth costs heap, not
// the thread's stack. Subfolders are opened relative to their parent's open descriptor, so
// folders whose paths pass PATH_MAX are walked too. A File step carries its open folder and its
// name, so that the file can be opened relative to the folder with one lookup (its path may
// be too long to open); the folder stays open while the step holds it.

#include <dirent.h>
#include <sys/types.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "walk/name_order.h"
#include "walk/open_folder.h"

struct WalkStep {
    enum class Kind {
        FolderEntered,        // path: the folder, ending in "/"
        File,                 // path: the folder followed by the file's name (file-system bytes)
        FolderFilesDone,      // path: the folder, ending in "/"; its files are all given
        FolderUnreadable,     // path: the folder just entered; error: why it cannot be listed
        KernelFolderSkipped,  // path: a folder of a kernel file system, ending in "/"
    };
    Kind kind = Kind::FolderEntered;
    std::string path;
    int error = 0;          // FolderUnreadable: the errno of the failed open or listing
    SharedFolder folder;    // File: the folder it is in, open
    size_t nameOffset = 0;  // File: where the file's name starts in `path`

    [[nodiscard]] std::string_view Name() const { return std::string_view(path).substr(nameOffset); }
};

// The folders walks have entered, by device and inode.
using EnteredFolders = std::set<std::pair<dev_t, ino_t>>;

class TorrentWalk final {
public:
    // `rootFolder` gets a trailing "/" unless it ends in one; an empty one gives an empty walk.
    // `takesFile` picks the files by name (IsTorrentFileName: "*.torrent").
    explicit TorrentWalk(std::string rootFolder, FileNameRule takesFile = IsTorrentFileName);
    // The same walk over `rootFd`, the root folder already open (the walk owns it from here);
    // -1 with `openError` when it could not be opened.
    TorrentWalk(std::string rootFolder, int rootFd, int openError, FileNameRule takesFile = IsTorrentFileName);
    ~TorrentWalk();
    TorrentWalk(const TorrentWalk&) = delete;
    TorrentWalk& operator=(const TorrentWalk&) = delete;

    // The next step; false when the walk is over. When it throws std::bad_alloc, the next call
    // makes the same step again; a folder that cannot be listed for want of memory is
    // unreadable with ENOMEM.
    bool Next(WalkStep& step);

    // Keeps the entered folders in `entered` (which outlives the walk) rather than in a set of
    // its own, so that the walks of one batch share them; before the first step.
    void ShareEnteredFolders(EnteredFolders& entered) { entered_ = &entered; }

private:
    struct Subfolder {
        std::string name;
        dev_t device = 0;
        ino_t inode = 0;
    };
    struct Folder {
        size_t pathLength = 0;  // of path_ while this folder is on top
        std::string name;       // the name in its parent, to open it again
        SharedFolder open;      // null while closed
        dev_t device = 0;
        ino_t inode = 0;
        int error = 0;  // why it could not be opened or listed; 0 when listed or a kernel folder
        bool listed = false;
        bool errorGiven = false;
        bool filesDoneGiven = false;
        std::vector<std::string> files;
        size_t nextFile = 0;
        std::vector<Subfolder> subfolders;
        size_t nextSubfolder = 0;
    };
    enum class Entered { Yes, KernelFolder };

    // Lists and pushes the folder open as `fd` (or not opened, -1, for the reason `error`) whose
    // name in the folder on top is `name`; a kernel folder below the root is not pushed.
    // Closes `fd` when it throws (std::bad_alloc), and then changes nothing.
    Entered Enter(const std::string& name, int fd, int error);
    // Reads the folder's files and subfolders; 0, or the errno that stopped the listing (it then
    // gives nothing).
    int List(Folder& folder) const;
    void ReadListing(DIR* listing, int fd, Folder& folder) const;
    // Closes the open root and ends the walk when the root was entered before; false otherwise.
    bool SkipRootEnteredBefore();
    // Whether the folder open as `fd` was entered before.
    [[nodiscard]] bool EnteredAlready(int fd) const;
    // The open descriptor of the folder on top of the stack, opened again if it was closed.
    int TopFd();
    // Deep trees keep only the first and the last few folders of the stack open.
    void CloseIfOutsideWindow(size_t index);
    void Pop();

    std::string path_;  // the folder on top, ending in "/"
    FileNameRule takesFile_;
    bool started_ = false;
    int rootFd_ = -1;  // given open, until the walk starts
    int rootError_ = 0;
    std::vector<Folder> stack_;
    EnteredFolders ownEntered_;
    EnteredFolders* entered_ = &ownEntered_;
};
