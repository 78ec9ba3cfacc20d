// The host-call table of the POSIX build (host_calls.h). Entries keep the
// POSIX signatures; they return -1 and set errno on failure as the host does.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/host_calls.h"

namespace plat {

struct HostCalls {
  int (*open)(const char* path, int flags, mode_t mode);          // open a host file
  int (*close)(int fd);                                           // close a descriptor
  ssize_t (*read)(int fd, void* buf, std::size_t n);              // read at the file position
  ssize_t (*write)(int fd, const void* buf, std::size_t n);       // write at the file position
  // Moves bytes from one open file to another inside the kernel, at and past
  // both file positions (offsets null) or at the offsets given.
  ssize_t (*copy_file_range)(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t n, unsigned flags);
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
  int (*chdir)(const char* path);                                 // the current directory, also a child's
  char* (*getcwd)(char* buf, std::size_t size);                   // the current directory as a host path
  char* (*realpath)(const char* path, char* resolved);            // the file a link names; null buf: malloc'd
  int (*close_range)(unsigned first, unsigned last, int flags);   // keep a caller's descriptors from a child
  int (*access)(const char* path, int mode);                      // a program on the host PATH
  ssize_t (*readlink)(const char* path, char* buf, std::size_t size);  // the running executable
  int (*fchown)(int fd, uid_t owner, gid_t group);                // a replacement keeps the owner
  mode_t (*umask)(mode_t mask);                                   // the execute bits of a program file
  int (*statfs)(const char* path, struct statfs* st);             // the kind of file system of a directory
  int (*inotify_init1)(int flags);                                // events that keep the name cache current
  int (*inotify_add_watch)(int fd, const char* path, std::uint32_t mask);
  int (*inotify_rm_watch)(int fd, int watch);
  int (*symlink)(const char* target, const char* path);           // the drive letters of a Wine prefix
  int (*dup2)(int fd, int to);                                    // a child's standard handles on /dev/null
  // The cache's queue of events; apart from read, so that a fault injected
  // into the reads of files does not land on it.
  ssize_t (*inotify_read)(int fd, void* buf, std::size_t n);
};

}  // namespace plat
