// Every host call of the layer's file and process services goes through this
// table, so that a test can replace one entry and inject a fault exactly where
// it matters (a full disk on the third write, a kill in the middle of a
// rename, a denied open, a fork the host refuses). Entries keep the POSIX
// signatures; they return -1 and set errno on failure as the host does.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>

namespace plat {

struct HostCalls {
  int (*open)(const char* path, int flags, mode_t mode);          // open a host file
  int (*close)(int fd);                                           // close a descriptor
  ssize_t (*read)(int fd, void* buf, std::size_t n);              // read at the file position
  ssize_t (*write)(int fd, const void* buf, std::size_t n);       // write at the file position
  off_t (*lseek)(int fd, off_t offset, int whence);               // move the file position
  int (*ftruncate)(int fd, off_t length);                         // cut a file at a length
  int (*fstat)(int fd, struct stat* st);                          // status of an open file
  int (*stat)(const char* path, struct stat* st);                 // status of a path, links followed
  int (*lstat)(const char* path, struct stat* st);                // status of a path itself
  int (*fcntl_lock)(int fd, int cmd, struct flock* lock);         // OFD locks of the sharing rules
  int (*mkdir)(const char* path, mode_t mode);                    // create a directory
  int (*rmdir)(const char* path);                                 // remove an empty directory
  int (*unlink)(const char* path);                                // delete a file
  int (*rename)(const char* from, const char* to);                // rename within a file system
  int (*chmod)(const char* path, mode_t mode);                    // the read-only bit and execute bits
  int (*fchmod)(int fd, mode_t mode);                             // the same on an open file
  int (*futimens)(int fd, const struct timespec times[2]);        // time stamps of an open file
  int (*utimensat)(const char* path, const struct timespec times[2]);  // time stamps of a path
  ssize_t (*getxattr)(const char* path, const char* name, void* value, std::size_t size);  // DOS attributes
  int (*setxattr)(const char* path, const char* name, const void* value, std::size_t size);
  int (*removexattr)(const char* path, const char* name);
  DIR* (*opendir)(const char* path);                              // directory listing
  struct dirent* (*readdir)(DIR* dir);
  int (*closedir)(DIR* dir);
  int (*statvfs)(const char* path, struct statvfs* st);           // free space of a drive
  int (*fsync)(int fd);                                           // make a replacement durable
  int (*pipe2)(int fds[2], int flags);                            // a child's report of a failed start
  pid_t (*fork)();                                                // a new process
  int (*execve)(const char* path, char* const argv[], char* const envp[]);  // run a program in it
  pid_t (*waitpid)(pid_t pid, int* status, int options);          // reap a child, read its exit status
  int (*chdir)(const char* path);                                 // a child's working directory
  int (*close_range)(unsigned first, unsigned last, int flags);   // keep a caller's descriptors from a child
  int (*access)(const char* path, int mode);                      // a program on the host PATH
  ssize_t (*readlink)(const char* path, char* buf, std::size_t size);  // the running executable
  int (*fchown)(int fd, uid_t owner, gid_t group);                // a replacement keeps the owner
};

// The table in use. Tests change entries through ScopedHostCall and nothing else.
HostCalls& Host();
// The host's own functions, for a test hook that wants to call through.
const HostCalls& RealHost();

// Replaces one entry for the lifetime of the object:
//   ScopedHostCall fault(&HostCalls::write, +[](int, const void*, size_t) -> ssize_t { ... });
template <typename Fn>
class ScopedHostCall {
 public:
  ScopedHostCall(Fn HostCalls::*entry, Fn replacement) : entry_(entry), saved_(Host().*entry) {
    Host().*entry = replacement;
  }
  ~ScopedHostCall() { Host().*entry_ = saved_; }
  ScopedHostCall(const ScopedHostCall&) = delete;
  ScopedHostCall& operator=(const ScopedHostCall&) = delete;

 private:
  Fn HostCalls::*entry_;
  Fn saved_;
};

}  // namespace plat
