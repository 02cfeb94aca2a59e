#pragma once
// The walk of a batch conversion: every "*.torrent" file under a folder, one step at a time, for
// the window's batch and the command line alike. No Qt; POSIX underneath.
//
// Order and rules:
// - A folder is entered (FolderEntered), then its "*.torrent" files come (File; the suffix is
//   matched without regard to ASCII letter case, IsTorrentFileName; regular files and links to
//   them, hidden ones included) in name order (NameOrderLess). When the folder could be listed, FolderFilesDone
//   follows. Then each subfolder is walked in the same way, depth first, in name order.
// - Subfolders whose names begin with "." are not entered; symbolic links to folders are.
// - No folder is entered twice (device and inode): a link loop ends. A subfolder entered since
//   its parent was listed is passed over when its turn comes.
// - Folders of the kernel's virtual file systems (proc, sysfs, devtmpfs, cgroup...) hold no
//   user files and are not entered.
// - A folder that cannot be listed still gets FolderEntered, and nothing else.
//
// The walk keeps an explicit stack instead of recursing, so a tree of any depth costs heap, not
// the thread's stack. Subfolders are opened relative to their parent's open descriptor, so
// folders whose paths pass PATH_MAX are walked too; a File step then carries a path that cannot
// be opened by its path, and the converter reports it as a file that did not load.

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

struct WalkStep {
    enum class Kind {
        FolderEntered,    // path: the folder, ending in "/"
        File,             // path: the folder followed by the file's name (file-system bytes)
        FolderFilesDone,  // path: the folder, ending in "/"; its files are all given
    };
    Kind kind = Kind::FolderEntered;
    std::string path;
};

class TorrentWalk final {
public:
    // `rootFolder` gets a trailing "/" unless it ends in one; an empty one gives an empty walk.
    explicit TorrentWalk(std::string rootFolder);
    ~TorrentWalk();
    TorrentWalk(const TorrentWalk&) = delete;
    TorrentWalk& operator=(const TorrentWalk&) = delete;

    // The next step; false when the walk is over.
    bool Next(WalkStep& step);

private:
    struct Subfolder {
        std::string name;
        dev_t device = 0;
        ino_t inode = 0;
    };
    struct Folder {
        size_t pathLength = 0;  // of path_ while this folder is on top
        std::string name;       // the name in its parent, to open it again
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
        bool listed = false;
        bool filesDoneGiven = false;
        std::vector<std::string> files;
        size_t nextFile = 0;
        std::vector<Subfolder> subfolders;
        size_t nextSubfolder = 0;
    };

    // Lists and pushes the folder open as `fd` (or not opened, -1) whose name in the folder on
    // top is `name`; false when it is not to be entered at all.
    bool Enter(std::string name, int fd);
    static void List(Folder& folder);
    // The open descriptor of the folder on top of the stack, opened again if it was closed.
    int TopFd();
    // Deep trees keep only the first and the last few folders of the stack open.
    void CloseIfOutsideWindow(size_t index);
    void Pop();

    std::string path_;  // the folder on top, ending in "/"
    bool started_ = false;
    std::vector<Folder> stack_;
    std::set<std::pair<dev_t, ino_t>> entered_;
};
