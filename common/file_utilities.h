// File operations that the INI engine, the installer, the setup starter and
// the launcher share. Sizes are bytes; time stamps DOS packed date-times.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

// Clears the attributes of an existing file (read-only, hidden, system,
// archive), so that it can be overwritten or deleted.
void MakeAttributesNormal(const ShortString& path);

// Copies source over target in blocks; the target keeps the source's time
// stamp. An existing target loses its attributes first. False when the
// source cannot be opened, the target cannot be created, or the target's
// disk fills up (the target is then incomplete); a read or write failure in
// the middle raises the run-time error.
bool CopyFileKeepDate(const ShortString& source, const ShortString& target);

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
