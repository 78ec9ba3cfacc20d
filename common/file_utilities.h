// File operations that the INI engine, the installer, the setup starter and
// the launcher share. Sizes are bytes; time stamps DOS packed date-times.
#pragma once

#include <cstdint>

#include "platform/dos_file.h"
#include "platform/short_string.h"

// Clears the attributes of an existing file (read-only, hidden, system,
// archive), so that it can be overwritten or deleted.
void MakeAttributesNormal(const ShortString& path);

// Copies source over target in blocks, as the installer copies its files
// (plat::SequentialCopy: the bytes move inside the host where it can); the
// target keeps the source's time stamp. An existing target loses its
// attributes first. The copy is made under a temporary name beside the
// target and takes its place only when it is complete and dated, so an
// earlier target stays as it was until then, also when the program is
// killed (not forced to the disk first: a crash of the machine may lose the
// copy, as it may any file of an installation). False when
// the source cannot be opened or the copy cannot be made or put in place
// (the target is then as it was); a read or write failure in the middle,
// also a write that the full disk cuts short (101), raises the run-time
// error and leaves the target as it was.
bool CopyFileKeepDate(const ShortString& source, const ShortString& target);

// Gives up a replacement (FileServices::CreateReplacement) at the end of its
// scope unless Done was called once it was put in place.
class UnfinishedReplacement {
 public:
  explicit UnfinishedReplacement(plat::DosFile& file) : file_(&file) {}
  ~UnfinishedReplacement();
  UnfinishedReplacement(const UnfinishedReplacement&) = delete;
  UnfinishedReplacement& operator=(const UnfinishedReplacement&) = delete;
  void Done() { file_ = nullptr; }

 private:
  plat::DosFile* file_;
};

// Deletes every normal, read-only and archive file that matches the pattern
// (a directory part and a name that may hold wildcards; a bare name is in
// the current directory). Files that cannot be deleted stay, unreported.
void DeleteFiles(const ShortString& pattern);

// The total size of the files matching mask in directory and in every
// subdirectory whose name matches it too and does not begin with "."; a
// subdirectory too deep to be named in 255 characters is left out.
std::int64_t DirectoryTreeSize(ShortString directory, const ShortString& mask);

// Makes a directory current (a bare drive such as C: means its root); the
// I/O code of the change, 0 on success. Shows nothing.
int ChangeDir(ShortString directory);
