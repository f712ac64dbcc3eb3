// A FUSE file system for tests that loses, at a power cut, what was not made
// durable: it serves a real folder, records every change in a journal, and
// when it is stopped (SIGTERM, after which it unmounts) lays the folder out
// again as a disk would hold it then (journal.h). With --cut-after N the
// power goes after the N-th request that changes or flushes something: every
// request after it fails with EIO.
//
// With --image NAME it serves instead the one file NAME of the folder as the
// image of a disk with a write-back cache (block_store.h), for a kernel file
// system on a loop device: a write is lost at a power cut until an fsync of
// the image, which is what the loop device turns each flush of that file
// system into. Boundaries are then counted from SIGUSR1 on, so that the
// file system's mount is not among them, and so are flushes: with
// --cut-after-flush N the power goes right after the N-th. After the cut,
// writes and flushes fail with EIO; reads go on, so that the file system
// can be unmounted.
//
// SIGUSR2 cuts the power at once; SIGTERM stops the server.
//
//   power_cut_fs BACKING MOUNTPOINT [--image NAME] [--cut-after N]
//                [--cut-after-flush N] [--keep-seed S] [--fail-folder-flush]
//                [--stats FILE]

#include <fuse3/fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/power_cut/backing_folder.h"
#include "support/power_cut/block_ops.h"
#include "support/power_cut/disk_state.h"

namespace power_cut {

DiskState& State() {
    static DiskState state;
    return state;
}

// After the cut point the disk answers nothing.
int Gate(bool changes) {
    Figures& figures = State().figures;
    if (State().cutNow) figures.cut = true;
    if (figures.cut) return -EIO;
    if (!changes || !State().counting) return 0;
    if (figures.boundaries == State().options.cutAfter) {
        figures.cut = true;
        return -EIO;
    }
    ++figures.boundaries;
    return 0;
}

namespace {

using What = Change::What;

std::string Relative(const char* path) { return path[1] ? std::string(path + 1) : "."; }
std::string Full(const char* path) { return State().options.backing + path; }
int Result(int done) { return done < 0 ? -errno : 0; }
NodeId Find(const char* path) { return State().journal.Live().Find(path); }

// The folder and name of a path, as a change names them.
Change Entry(What what, const char* path) {
    const auto [parent, name] = SplitPath(path);
    Change change;
    change.what = what;
    change.folder = Find(parent.c_str());
    change.name = name;
    return change;
}

void Add(const char* path, NodeId node, Kind kind, std::string target = {}) {
    Change change = Entry(What::Add, path);
    change.node = node;
    change.kind = kind;
    change.bytes = std::move(target);
    State().journal.Record(std::move(change));
}

// A new entry belongs to whoever made it, not to the server.
void GiveToCaller(const char* path) {
    const fuse_context* caller = fuse_get_context();
    ::fchownat(State().root, Relative(path).c_str(), caller->uid, caller->gid, AT_SYMLINK_NOFOLLOW);
}

int GetAttr(const char* path, struct stat* info, fuse_file_info* file) {
    if (int refused = Gate(false)) return refused;
    if (file) return Result(::fstat(static_cast<int>(file->fh), info));
    return Result(::fstatat(State().root, Relative(path).c_str(), info, AT_SYMLINK_NOFOLLOW));
}

int ReadLink(const char* path, char* buffer, size_t size) {
    if (int refused = Gate(false)) return refused;
    const ssize_t n = ::readlinkat(State().root, Relative(path).c_str(), buffer, size - 1);
    if (n < 0) return -errno;
    buffer[n] = '\0';
    return 0;
}

int MakeFolder(const char* path, mode_t mode) {
    if (int refused = Gate(true)) return refused;
    if (::mkdirat(State().root, Relative(path).c_str(), mode) != 0) return -errno;
    GiveToCaller(path);
    Add(path, State().journal.NewNode(), Kind::Folder);
    return 0;
}

int Remove(const char* path, bool folder) {
    if (int refused = Gate(true)) return refused;
    if (::unlinkat(State().root, Relative(path).c_str(), folder ? AT_REMOVEDIR : 0) != 0)
        return -errno;
    State().journal.Record(Entry(What::Remove, path));
    return 0;
}

int Unlink(const char* path) { return Remove(path, false); }
int RemoveFolder(const char* path) { return Remove(path, true); }

int SymLink(const char* target, const char* path) {
    if (int refused = Gate(true)) return refused;
    if (::symlinkat(target, State().root, Relative(path).c_str()) != 0) return -errno;
    GiveToCaller(path);
    Add(path, State().journal.NewNode(), Kind::Link, target);
    return 0;
}

int Rename(const char* from, const char* to, unsigned int flags) {
    if (int refused = Gate(true)) return refused;
    if (flags & ~RENAME_NOREPLACE) return -EINVAL;
    if (::renameat2(State().root, Relative(from).c_str(), State().root, Relative(to).c_str(),
                    flags) != 0)
        return -errno;
    Change change = Entry(What::Rename, from);
    const Change target = Entry(What::Add, to);
    change.toFolder = target.folder;
    change.toName = target.name;
    ++State().figures.renames;
    State().journal.Record(std::move(change));
    return 0;
}

int Link(const char* from, const char* to) {
    if (int refused = Gate(true)) return refused;
    if (::linkat(State().root, Relative(from).c_str(), State().root, Relative(to).c_str(), 0) != 0)
        return -errno;
    const NodeId node = Find(from);
    Add(to, node, State().journal.Live().nodes.at(node).kind);
    return 0;
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info* file) {
    if (int refused = Gate(true)) return refused;
    if (file) return Result(::fchmod(static_cast<int>(file->fh), mode));
    return Result(::fchmodat(State().root, Relative(path).c_str(), mode, 0));
}

int ChangeOwner(const char* path, uid_t user, gid_t group, fuse_file_info* file) {
    if (int refused = Gate(true)) return refused;
    if (file) return Result(::fchown(static_cast<int>(file->fh), user, group));
    return Result(
        ::fchownat(State().root, Relative(path).c_str(), user, group, AT_SYMLINK_NOFOLLOW));
}

void RecordTruncate(NodeId node, off_t size) {
    Change change;
    change.what = What::Truncate;
    change.node = node;
    change.offset = size;
    State().journal.Record(std::move(change));
}

int Truncate(const char* path, off_t size, fuse_file_info* file) {
    if (int refused = Gate(true)) return refused;
    if (file) {
        if (::ftruncate(static_cast<int>(file->fh), size) != 0) return -errno;
        RecordTruncate(State().open.at(file->fh), size);
        return 0;
    }
    const int fd = ::openat(State().root, Relative(path).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    const int done = ::ftruncate(fd, size);
    const int reason = errno;
    ::close(fd);
    if (done != 0) return -reason;
    RecordTruncate(Find(path), size);
    return 0;
}

int SetTimes(const char* path, const struct timespec times[2], fuse_file_info* file) {
    if (int refused = Gate(true)) return refused;
    if (file) return Result(::futimens(static_cast<int>(file->fh), times));
    return Result(::utimensat(State().root, Relative(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

// Opens the backing file; `node` 0 makes a new node for a new file.
int OpenAs(const char* path, fuse_file_info* file, int flags, mode_t mode) {
    const bool existed = Find(path) != 0;
    const int fd = ::openat(State().root, Relative(path).c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0) return -errno;
    file->fh = static_cast<std::uint64_t>(fd);
    if (!existed) {
        GiveToCaller(path);
        Add(path, State().journal.NewNode(), Kind::File);
    }
    const NodeId node = Find(path);
    State().open[file->fh] = node;
    if (existed && (flags & O_TRUNC)) RecordTruncate(node, 0);
    return 0;
}

int Open(const char* path, fuse_file_info* file) {
    if (int refused = Gate((file->flags & O_TRUNC) != 0)) return refused;
    return OpenAs(path, file, file->flags & ~O_CREAT, 0);
}

int Create(const char* path, mode_t mode, fuse_file_info* file) {
    if (int refused = Gate(true)) return refused;
    return OpenAs(path, file, file->flags | O_CREAT, mode);
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    if (int refused = Gate(false)) return refused;
    const ssize_t n = ::pread(static_cast<int>(file->fh), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    if (int refused = Gate(true)) return refused;
    const ssize_t n = ::pwrite(static_cast<int>(file->fh), buffer, size, offset);
    if (n < 0) return -errno;
    Change change;
    change.what = What::Write;
    change.node = State().open.at(file->fh);
    change.offset = offset;
    change.bytes.assign(buffer, static_cast<std::size_t>(n));
    State().journal.Record(std::move(change));
    return static_cast<int>(n);
}

int Release(const char*, fuse_file_info* file) {
    State().open.erase(file->fh);
    ::close(static_cast<int>(file->fh));
    return 0;
}

int FlushFile(const char*, int, fuse_file_info* file) {
    if (int refused = Gate(true)) return refused;
    ++State().figures.fileFlushes;
    State().journal.FileFlushed(State().open.at(file->fh));
    return 0;
}

int FlushFolder(const char* path, int, fuse_file_info*) {
    if (int refused = Gate(true)) return refused;
    if (State().options.failFolderFlush) return -EIO;
    ++State().figures.folderFlushes;
    State().journal.FolderFlushed(Find(path));
    return 0;
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
    if (int refused = Gate(false)) return refused;
    const int fd =
        ::openat(State().root, Relative(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -errno;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return -ENOMEM;
    }
    while (const dirent* entry = ::readdir(folder))
        fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    ::closedir(folder);
    return 0;
}

int FileSystemInfo(const char*, struct statvfs* info) {
    if (int refused = Gate(false)) return refused;
    return Result(::statvfs(State().options.backing.c_str(), info));
}

int SetAttribute(const char* path, const char* name, const char* value, size_t size, int flags) {
    if (int refused = Gate(true)) return refused;
    return Result(::lsetxattr(Full(path).c_str(), name, value, size, flags));
}

int GetAttribute(const char* path, const char* name, char* value, size_t size) {
    if (int refused = Gate(false)) return refused;
    const ssize_t n = ::lgetxattr(Full(path).c_str(), name, value, size);
    return n < 0 ? -errno : static_cast<int>(n);
}

int ListAttributes(const char* path, char* list, size_t size) {
    if (int refused = Gate(false)) return refused;
    const ssize_t n = ::llistxattr(Full(path).c_str(), list, size);
    return n < 0 ? -errno : static_cast<int>(n);
}

int RemoveAttribute(const char* path, const char* name) {
    if (int refused = Gate(true)) return refused;
    return Result(::lremovexattr(Full(path).c_str(), name));
}

int Allocate(const char*, int, off_t, off_t, fuse_file_info*) { return -EOPNOTSUPP; }

void* Start(fuse_conn_info*, fuse_config* config) {
    // An unlinked file that is still open goes away, not under a hidden name.
    config->hard_remove = 1;
    config->use_ino = 0;
    return nullptr;
}

fuse_operations Operations() {
    fuse_operations ops{};
    ops.getattr = GetAttr;
    ops.readlink = ReadLink;
    ops.mkdir = MakeFolder;
    ops.unlink = Unlink;
    ops.rmdir = RemoveFolder;
    ops.symlink = SymLink;
    ops.rename = Rename;
    ops.link = Link;
    ops.chmod = ChangeMode;
    ops.chown = ChangeOwner;
    ops.truncate = Truncate;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.statfs = FileSystemInfo;
    ops.release = Release;
    ops.fsync = FlushFile;
    ops.setxattr = SetAttribute;
    ops.getxattr = GetAttribute;
    ops.listxattr = ListAttributes;
    ops.removexattr = RemoveAttribute;
    ops.readdir = ReadFolder;
    ops.fsyncdir = FlushFolder;
    ops.init = Start;
    ops.create = Create;
    ops.utimens = SetTimes;
    ops.fallocate = Allocate;
    return ops;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    if (argc < 3) return false;
    // Absolute: the folder is laid out, and the figures written, after
    // fuse_main, which changes to "/".
    std::error_code error;
    options.backing = std::filesystem::absolute(argv[1], error);
    options.mountPoint = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        const bool valued = i + 1 < argc;
        if (option == "--image" && valued) {
            options.image = argv[++i];
        } else if (option == "--cut-after" && valued) {
            options.cutAfter = std::strtoull(argv[++i], nullptr, 10);
        } else if (option == "--cut-after-flush" && valued) {
            options.cutAfterFlush = std::strtoull(argv[++i], nullptr, 10);
        } else if (option == "--keep-seed" && valued) {
            options.keepSeed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (option == "--stats" && valued) {
            options.statsFile = std::filesystem::absolute(argv[++i], error);
        } else if (option == "--fail-folder-flush") {
            options.failFolderFlush = true;
        } else {
            return false;
        }
    }
    return true;
}

// `kept` and `dropped`: the changes (of an image, the pieces) not made
// durable that survived the cut all the same, and those lost.
void WriteFigures(const Options& options, const Figures& figures, std::size_t kept,
                  std::size_t dropped) {
    if (options.statsFile.empty()) return;
    std::ofstream out(options.statsFile);
    out << "boundaries " << figures.boundaries << "\nwrites " << figures.writes << "\nrenames "
        << figures.renames << "\nfile_flushes " << figures.fileFlushes << "\nfolder_flushes "
        << figures.folderFlushes << "\ncut " << figures.cut << "\nkept " << kept << "\ndropped "
        << dropped << "\n";
}

void StartCounting(int) { State().counting = 1; }
void CutNow(int) { State().cutNow = 1; }

// Before the mount: the signals' default is to end the server.
void HandleSignals() {
    struct sigaction action {};
    action.sa_flags = SA_RESTART;
    action.sa_handler = StartCounting;
    ::sigaction(SIGUSR1, &action, nullptr);
    action.sa_handler = CutNow;
    ::sigaction(SIGUSR2, &action, nullptr);
}

// The image's file, opened, as the platter of the block store.
bool OpenImage(DiskState& state) {
    const int image =
        ::openat(state.root, state.options.image.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (image < 0) return false;
    state.block.emplace(image);
    return true;
}

int Serve(DiskState& state, const fuse_operations& ops, char* self) {
    std::vector<char*> fuseArgs = {self, state.options.mountPoint.data()};
    // In the foreground, one request at a time, so that the cut point is one place.
    std::string foreground = "-f", single = "-s", option = "-o";
    std::string mountOptions = "allow_other,default_permissions,fsname=power-cut";
    for (std::string* arg : {&foreground, &single, &option, &mountOptions})
        fuseArgs.push_back(arg->data());
    return fuse_main(static_cast<int>(fuseArgs.size()), fuseArgs.data(), &ops, nullptr);
}

int ServeImage(DiskState& state, char* self) {
    if (!OpenImage(state)) {
        std::perror(state.options.image.c_str());
        return 1;
    }
    const int served = Serve(state, BlockOperations(), self);
    // Unmounted: the power is gone, and with it what the cache held.
    const BlockStore::Rewound rewound = state.block->PowerCut(state.options.keepSeed);
    WriteFigures(state.options, state.figures, rewound.kept, rewound.dropped);
    return served;
}

int ServeFolder(DiskState& state, char* self) {
    state.counting = 1;
    Tree start = ReadBacking(state.options.backing);
    // Owners and modes as found, for the files that the run replaces.
    Owners owners = OwnersOf(state.options.backing, start);
    state.journal = Journal(std::move(start));
    const int served = Serve(state, Operations(), self);
    // Unmounted: the power is gone, and the disk holds what it made durable.
    const Rewound rewound = state.journal.AfterPowerCut(state.options.keepSeed);
    for (const auto& [node, info] : OwnersOf(state.options.backing, state.journal.Live()))
        owners[node] = info;
    LayOut(state.options.backing, rewound.tree, owners);
    WriteFigures(state.options, state.figures, rewound.kept, rewound.dropped);
    return served;
}

}  // namespace
}  // namespace power_cut

int main(int argc, char** argv) {
    using namespace power_cut;
    DiskState& state = State();
    if (!ParseOptions(argc, argv, state.options)) {
        std::fprintf(stderr,
                     "usage: %s BACKING MOUNTPOINT [--image NAME] [--cut-after N] "
                     "[--cut-after-flush N] [--keep-seed S] [--fail-folder-flush] "
                     "[--stats FILE]\n",
                     argv[0]);
        return 2;
    }
    state.root = ::open(state.options.backing.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (state.root < 0) {
        std::perror(state.options.backing.c_str());
        return 1;
    }
    HandleSignals();
    return state.options.image.empty() ? ServeFolder(state, argv[0]) : ServeImage(state, argv[0]);
}
