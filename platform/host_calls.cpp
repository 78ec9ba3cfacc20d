/*
 * Keeps a constant table of the POSIX calls and a writable copy, which Host() hands out, so that a
 * replaced entry changes what callers of Host() reach while RealHost() still gives the originals.
 * Small wrappers stand in where an argument is fixed or a variadic call needs a plain signature.
 */
#include "platform/host_calls.h"

#include <sys/wait.h>
#include <sys/xattr.h>
#include <cstdio>
#include <unistd.h>

namespace plat {
namespace {

// O_CLOEXEC is added whatever flags the caller gives, so a program started by execve does not
// inherit the descriptor.
int HostOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags | O_CLOEXEC, mode); }
int HostFcntlLock(int fd, int cmd, struct flock* lock) { return ::fcntl(fd, cmd, lock); }
int HostStat(const char* path, struct stat* st) { return ::stat(path, st); }
int HostLstat(const char* path, struct stat* st) { return ::lstat(path, st); }
int HostFstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int HostUtimensat(const char* path, const struct timespec times[2]) { return ::utimensat(AT_FDCWD, path, times, 0); }
ssize_t HostGetxattr(const char* path, const char* name, void* value, std::size_t size) {
  return ::getxattr(path, name, value, size);
}
// The final 0 lets the call both create the attribute and replace an existing one.
int HostSetxattr(const char* path, const char* name, const void* value, std::size_t size) {
  return ::setxattr(path, name, value, size, 0);
}
int HostRemovexattr(const char* path, const char* name) { return ::removexattr(path, name); }
int HostStatvfs(const char* path, struct statvfs* st) { return ::statvfs(path, st); }

const HostCalls kReal = {
    HostOpen, ::close, ::read, ::write, ::lseek, ::ftruncate, HostFstat, HostStat, HostLstat,
    HostFcntlLock, ::mkdir, ::rmdir, ::unlink, ::rename, ::chmod, ::fchmod, ::futimens, HostUtimensat,
    HostGetxattr, HostSetxattr, HostRemovexattr, ::opendir, ::readdir, ::closedir, HostStatvfs, ::fsync,
    ::pipe2, ::fork, ::execve, ::waitpid, ::chdir, ::close_range, ::access, ::readlink, ::fchown,
};

}  // namespace

HostCalls& Host() {
  static HostCalls table = kReal;
  return table;
}

const HostCalls& RealHost() { return kReal; }

}  // namespace plat
