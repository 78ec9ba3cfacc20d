/*
 * Fills the POSIX call table once as a constant and lends callers a writable copy through Host();
 * an entry replaced there leaves RealHost() unchanged. Wrappers fix arguments or give variadic
 * calls a plain signature, and pass the host's result and errno on untouched.
 */
#include "platform/host_calls_posix.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace plat {
namespace {

int HostOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags | O_CLOEXEC, mode); }
// For the OFD lock commands Linux requires l_pid to be 0 and otherwise fails with EINVAL.
int HostFcntlLock(int fd, int cmd, struct flock* lock) { return ::fcntl(fd, cmd, lock); }
int HostStat(const char* path, struct stat* st) { return ::stat(path, st); }
int HostLstat(const char* path, struct stat* st) { return ::lstat(path, st); }
int HostFstat(int fd, struct stat* st) { return ::fstat(fd, st); }
// Flags of 0 follow a symbolic link to its target; a relative path starts at the current
// directory.
int HostUtimensat(const char* path, const struct timespec times[2]) { return ::utimensat(AT_FDCWD, path, times, 0); }
ssize_t HostGetxattr(const char* path, const char* name, void* value, std::size_t size) {
  return ::getxattr(path, name, value, size);
}
int HostSetxattr(const char* path, const char* name, const void* value, std::size_t size) {
  return ::setxattr(path, name, value, size, 0);
}
int HostRemovexattr(const char* path, const char* name) { return ::removexattr(path, name); }
int HostStatvfs(const char* path, struct statvfs* st) { return ::statvfs(path, st); }
int HostStatfs(const char* path, struct statfs* st) { return ::statfs(path, st); }
char* HostGetcwd(char* buf, std::size_t size) { return ::getcwd(buf, size); }
char* HostRealpath(const char* path, char* resolved) { return ::realpath(path, resolved); }
// The host can only report the mask by setting one, so reading it takes a second call to put the
// old value back.
mode_t HostUmask(mode_t mask) { return ::umask(mask); }
int HostInotifyAddWatch(int fd, const char* path, std::uint32_t mask) { return ::inotify_add_watch(fd, path, mask); }

// Entries match the fields by position. Swapping ::rmdir and ::unlink, which share a type, would
// still compile and make each do the other's work.
const HostCalls kReal = {
    HostOpen, ::close, ::read, ::write, ::copy_file_range, ::lseek, ::ftruncate, HostFstat, HostStat, HostLstat,
    HostFcntlLock, ::mkdir, ::rmdir, ::unlink, ::rename, ::chmod, ::fchmod, ::futimens, HostUtimensat,
    HostGetxattr, HostSetxattr, HostRemovexattr, ::opendir, ::readdir, ::closedir, HostStatvfs, ::fsync,
    ::pipe2, ::fork, ::execve, ::waitpid, ::chdir, HostGetcwd, HostRealpath, ::close_range, ::access, ::readlink,
    ::fchown, HostUmask, HostStatfs, ::inotify_init1, HostInotifyAddWatch, ::inotify_rm_watch,
    ::symlink, ::dup2, ::read,
};

}  // namespace

HostCalls& Host() {
  static HostCalls table = kReal;
  return table;
}

const HostCalls& RealHost() { return kReal; }

}  // namespace plat
