// The tree copy of one disk: every file of the disk's tree is copied into
// the same place under InstallDir when the installed copy is missing or
// older (the installation's QEL3.INI never: it is the site's), in blocks of
// 2048 bytes, each block adding 2048 to the gauges and followed by a look at
// the window messages, so that Cancel and the windows stay alive; a cancel
// stops the copy after the block in progress.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "installer/installation_ui.h"
#include "platform/short_string.h"

// A disk's tree as one search of each directory lists it: every entry the
// copy may take, hidden and system ones too, and below each directory the
// copy enters, that directory's own listing. One walk of the medium gives
// both the gauges' range and what the copy takes, where a walk for each
// would look at every file twice.
struct ListedTree {
  struct Entry {
    std::string name;
    std::uint8_t attributes = 0;
    std::uint32_t time = 0;  // DOS packed
    std::int64_t size = 0;
    std::unique_ptr<ListedTree> below;  // a directory the copy enters
  };
  std::vector<Entry> entries;
};

// Lists directory and the directories below it that the copy enters (those
// whose name does not begin with "."). A directory too deep for a search
// pattern to name is not listed: its pattern would name another search.
// Nothing outside the tree is listed: a symbolic link is followed only where
// it leads to a place inside it that does not hold the link (a loop), and a
// directory link not from inside a directory reached through another; the
// rest of the links are left out, so the walk always ends.
ListedTree ListTree(ShortString directory);

// The size of a listed tree as DirectoryTreeSize(directory, "*.*") adds it
// up: the files a plain search finds (neither hidden nor system), at every
// depth a plain search reaches.
std::int64_t TreeSize(const ListedTree& tree);

// Copies the listed tree of src and its subdirectories into InstallDir,
// which follows the copy down into each subdirectory and back. Label files
// (names holding "DISK.") and directories whose name begins with "." are
// left out. A file that cannot be opened, or whose target cannot be
// created, is passed over without a message; a file that is not copied
// moves the gauges on by its size. A read or write failure in the middle of
// a file, and a disk that fills up, raise the run-time I/O error; the
// unfinished target is deleted, as is one a cancel stopped, so that a later
// run copies it afresh.
void CopyTree(const ShortString& src, const ListedTree& tree, CopyWindow& window);

// The layouts whose "Installation" gauge counts bytes; in the separate-disk
// layout it counts disks.
bool ByteCounted();
