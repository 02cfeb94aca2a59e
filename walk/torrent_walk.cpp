#include "walk/torrent_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

#include "walk/name_order.h"

namespace {

// Folders kept open at the bottom and at the top of the stack; the others are opened again from
// their nearest open ancestor when the walk comes back to them.
constexpr size_t kPinnedFolders = 16;
constexpr size_t kTopFolders = 48;

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The kernel's virtual file systems (statfs f_type magic numbers): no user files live there.
bool IsDevtmpfs(dev_t device);

bool IsVirtualFileSystem(int fd, dev_t device)
{
    constexpr uint32_t kTmpfsMagic = 0x01021994;  // devtmpfs shares it with tmpfs

    static constexpr uint32_t kVirtual[] = {
        0x00009fa0,  // proc
        0x62656572,  // sysfs
        0x00001cd1,  // devpts
        0x0027e0eb,  // cgroup
        0x63677270,  // cgroup2
        0x64626720,  // debugfs
        0x74726163,  // tracefs
        0x73636673,  // securityfs
        0x6165676c,  // pstore
        0xcafe4a11,  // bpf
        0x62656570,  // configfs
        0x65735543,  // fusectl
        0x19800202,  // mqueue
        0x958458f6,  // hugetlbfs
        0x42494e4d,  // binfmt_misc
        0x00000187,  // autofs
        0x6e736673,  // nsfs
        0x50495045,  // pipefs
        0x534f434b,  // sockfs
        0x73717273,  // selinuxfs
        0xf97cff8c,  // selinuxfs (older)
        0x67596969,  // rpc_pipefs
    };
    struct statfs info {};
    if (fstatfs(fd, &info) != 0)
        return false;
    const auto type = static_cast<uint32_t>(info.f_type);
    if (type == kTmpfsMagic)
        return IsDevtmpfs(device);
    return std::find(std::begin(kVirtual), std::end(kVirtual), type) != std::end(kVirtual);
}

// Whether the mount table gives the device's file system as devtmpfs; a line reads
// "id parent major:minor root mountpoint options [tags] - type source options".
bool IsDevtmpfs(dev_t device)
{
    FILE* table = std::fopen("/proc/self/mountinfo", "re");
    if (table == nullptr)
        return false;
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    bool found = false;
    char* line = nullptr;
    size_t capacity = 0;
    while (!found && getline(&line, &capacity, table) > 0) {
        const std::string_view text = line;
        size_t start = text.find(' ');
        start = start == std::string_view::npos ? start : text.find(' ', start + 1);
        if (start == std::string_view::npos)
            continue;
        const size_t end = text.find(' ', start + 1);
        const size_t separator = text.find(" - ");
        found = text.substr(start + 1, end - start - 1) == wanted && separator != std::string_view::npos &&
                text.substr(separator + 3, 9) == "devtmpfs ";
    }
    std::free(line);
    std::fclose(table);
    return found;
}

// A descriptor closed when it goes out of scope, unless given away (fd set to -1).
struct OwnedFd {
    int fd;
    ~OwnedFd() { Close(); }
    void Close()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

}  // namespace

TorrentWalk::TorrentWalk(std::string rootFolder, FileNameRule takesFile)
    : path_(std::move(rootFolder)), takesFile_(takesFile)
{
    if (!path_.empty() && path_.back() != '/')
        path_.push_back('/');  // the root, "/", keeps its one separator
}

TorrentWalk::TorrentWalk(std::string rootFolder, int rootFd, int openError, FileNameRule takesFile)
    : TorrentWalk(std::move(rootFolder), takesFile)
{
    rootFd_ = rootFd;
    rootError_ = rootFd >= 0 ? 0 : openError;
    if (path_.empty() && rootFd_ >= 0) {
        close(rootFd_);
        rootFd_ = -1;
    }
}

TorrentWalk::~TorrentWalk()
{
    if (!started_ && rootFd_ >= 0)
        close(rootFd_);
}

bool TorrentWalk::Next(WalkStep& step)
{
    step.folder.reset();
    step.error = 0;
    if (!started_) {
        if (path_.empty()) {
            started_ = true;
            return false;
        }
        if (rootFd_ < 0 && rootError_ == 0) {
            rootFd_ = open(path_.c_str(), kOpenFolderFlags);
            rootError_ = rootFd_ >= 0 ? 0 : errno;
        }
        if (SkipRootEnteredBefore())  // another walk of the batch took it
            return false;
        step.path.reserve(path_.size());
        const int fd = rootFd_;
        rootFd_ = -1;               // Enter owns it from here, and closes it if it throws
        Enter({}, fd, rootError_);  // when it throws, the next call opens the root again
        started_ = true;
        step.kind = WalkStep::Kind::FolderEntered;
        step.path = path_;
        return true;
    }
    while (!stack_.empty()) {
        const size_t topIndex = stack_.size() - 1;
        Folder& top = stack_.back();
        if (!top.listed && !top.errorGiven) {
            step.path = path_;
            step.kind = top.error != 0 ? WalkStep::Kind::FolderUnreadable : WalkStep::Kind::KernelFolderSkipped;
            step.error = top.error;
            top.errorGiven = true;
            return true;
        }
        if (top.nextFile < top.files.size()) {
            step.path.assign(path_).append(top.files[top.nextFile]);
            ++top.nextFile;
            step.kind = WalkStep::Kind::File;
            step.folder = top.open;
            step.nameOffset = path_.size();
            return true;
        }
        if (top.listed && !top.filesDoneGiven) {
            step.path = path_;
            step.kind = WalkStep::Kind::FolderFilesDone;
            top.filesDoneGiven = true;
            top.files = {};
            return true;
        }
        while (stack_[topIndex].nextSubfolder < stack_[topIndex].subfolders.size()) {
            const Subfolder& subfolder = stack_[topIndex].subfolders[stack_[topIndex].nextSubfolder];
            // A folder entered since this listing was read (through another link) is passed over.
            if (entered_->count({subfolder.device, subfolder.inode}) != 0) {
                ++stack_[topIndex].nextSubfolder;
                continue;
            }
            const int parentFd = TopFd();
            if (parentFd < 0) {
                stack_[topIndex].nextSubfolder = stack_[topIndex].subfolders.size();
                break;
            }
            step.path.reserve(path_.size() + subfolder.name.size() + 1);  // the assignments below cannot throw
            const size_t nameStart = path_.size();
            const int fd = openat(parentFd, subfolder.name.c_str(), kOpenFolderFlags);
            const int error = fd >= 0 ? 0 : errno;
            const Entered entered = Enter(subfolder.name, fd, error);  // may move stack_ and `subfolder`
            ++stack_[topIndex].nextSubfolder;
            if (entered == Entered::Yes) {
                step.kind = WalkStep::Kind::FolderEntered;
                step.path = path_;
                return true;
            }
            const std::string& name = stack_[topIndex].subfolders[stack_[topIndex].nextSubfolder - 1].name;
            step.kind = WalkStep::Kind::KernelFolderSkipped;
            step.path.assign(path_, 0, nameStart).append(name).push_back('/');
            return true;
        }
        Pop();
    }
    return false;
}

bool TorrentWalk::SkipRootEnteredBefore()
{
    if (rootFd_ < 0 || !EnteredAlready(rootFd_))
        return false;
    close(rootFd_);
    rootFd_ = -1;
    started_ = true;
    return true;
}

bool TorrentWalk::EnteredAlready(int fd) const
{
    struct stat self {};
    return fstat(fd, &self) == 0 && entered_->count({self.st_dev, self.st_ino}) != 0;
}

TorrentWalk::Entered TorrentWalk::Enter(const std::string& name, int fd, int error)
{
    OwnedFd owned{fd};  // closed here unless the folder takes it
    const Folder* parent = stack_.empty() ? nullptr : &stack_.back();
    struct stat self {};
    if (owned.fd >= 0 && fstat(owned.fd, &self) != 0) {
        error = errno;
        owned.Close();
    }
    // Only a mount point can start another file system: the check runs where the device changes.
    if (owned.fd >= 0 && (parent == nullptr || self.st_dev != parent->device) &&
        IsVirtualFileSystem(owned.fd, self.st_dev)) {
        owned.Close();
        if (parent != nullptr)
            return Entered::KernelFolder;
        error = 0;  // a kernel root is shown as entered, with nothing in it
    }
    // What may throw comes first; the folder is pushed only when nothing can fail any more.
    Folder folder;
    folder.name = name;
    stack_.reserve(stack_.size() + 1);
    path_.reserve(path_.size() + name.size() + 1);
    if (owned.fd >= 0) {
        folder.device = self.st_dev;
        folder.inode = self.st_ino;
        try {
            folder.open = std::make_shared<const OpenFolder>(owned.fd);
            owned.fd = -1;
            entered_->emplace(self.st_dev, self.st_ino);
            error = List(folder);
        } catch (const std::bad_alloc&) {
            error = ENOMEM;  // a folder that cannot be listed for want of memory
            folder.open.reset();
            folder.files = {};
            folder.subfolders = {};
            folder.listed = false;
        }
    }
    folder.error = error;
    if (parent != nullptr)
        path_.append(name).push_back('/');
    folder.pathLength = path_.size();
    stack_.push_back(std::move(folder));
    if (stack_.size() > kTopFolders)
        CloseIfOutsideWindow(stack_.size() - 1 - kTopFolders);
    return Entered::Yes;
}

int TorrentWalk::List(Folder& folder) const
{
    const int fd = folder.open->Fd();
    const int listingFd = dup(fd);
    DIR* listing = listingFd >= 0 ? fdopendir(listingFd) : nullptr;
    if (listing == nullptr) {
        const int error = errno;
        if (listingFd >= 0)
            close(listingFd);
        return error;
    }
    try {
        ReadListing(listing, fd, folder);
    } catch (const std::bad_alloc&) {
        closedir(listing);
        folder.files = {};
        folder.subfolders = {};
        return ENOMEM;
    }
    const int error = errno;  // readdir's, when it ended early
    closedir(listing);
    if (error != 0) {
        folder.files = {};  // a listing cut short gives nothing, as one that never began
        folder.subfolders = {};
        return error;
    }
    folder.listed = true;
    std::sort(folder.files.begin(), folder.files.end(), NameOrderLess);
    std::sort(folder.subfolders.begin(), folder.subfolders.end(),
              [](const Subfolder& a, const Subfolder& b) { return NameOrderLess(a.name, b.name); });
    return 0;
}

void TorrentWalk::ReadListing(DIR* listing, int fd, Folder& folder) const
{
    for (;;) {
        errno = 0;  // tells the end of the listing from a failed read
        const dirent* entry = readdir(listing);
        if (entry == nullptr)
            break;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const bool takenName = takesFile_(name);
        const bool folderName = name.front() != '.';
        const unsigned char type = entry->d_type;
        if (!takenName && !folderName)
            continue;
        if (type == DT_REG) {
            if (takenName)
                folder.files.emplace_back(name);
            continue;
        }
        if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
            continue;  // FIFOs, sockets and devices are neither
        struct stat target {};
        if (fstatat(fd, entry->d_name, &target, 0) != 0)  // follows symbolic links
            continue;
        if (S_ISREG(target.st_mode) && takenName)
            folder.files.emplace_back(name);
        else if (S_ISDIR(target.st_mode) && folderName)
            folder.subfolders.push_back({std::string(name), target.st_dev, target.st_ino});
    }
}

int TorrentWalk::TopFd()
{
    const size_t top = stack_.size() - 1;
    if (stack_[top].open != nullptr)
        return stack_[top].open->Fd();
    size_t open = top;
    while (open > 0 && stack_[open].open == nullptr)
        --open;
    if (stack_[open].open == nullptr)
        return -1;
    // Down again by name; a folder renamed or replaced meanwhile ends the walk below it.
    for (size_t i = open + 1; i <= top; ++i) {
        Folder& folder = stack_[i];
        const int fd = openat(stack_[i - 1].open->Fd(), folder.name.c_str(), kOpenFolderFlags);
        struct stat self {};
        if (fd < 0 || fstat(fd, &self) != 0 || self.st_dev != folder.device || self.st_ino != folder.inode) {
            if (fd >= 0)
                close(fd);
            return -1;
        }
        OwnedFd owned{fd};
        folder.open = std::make_shared<const OpenFolder>(owned.fd);
        owned.fd = -1;
        CloseIfOutsideWindow(i - 1);
    }
    return stack_[top].open->Fd();
}

void TorrentWalk::CloseIfOutsideWindow(size_t index)
{
    Folder& folder = stack_[index];
    if (index >= kPinnedFolders && index + kTopFolders < stack_.size())
        folder.open.reset();  // closed once no file step holds it either
}

void TorrentWalk::Pop()
{
    stack_.pop_back();
    if (!stack_.empty())
        path_.resize(stack_.back().pathLength);
}
