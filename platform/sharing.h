// The DOS sharing rules, enforced between every process that uses the layer.
//
// An open has an access (read, write, read/write) and a sharing mode (deny
// all, deny write, deny read, deny none; compatibility counts as deny none,
// as the Win32 run time maps it). A new open fails with 5 when
//
//   it needs read   and an existing open denies read,
//   it needs write  and an existing open denies write,
//   it denies read  and an existing open has read,
//   it denies write and an existing open has write.
//
// Table of the rules (rows: existing open; columns: new open; "ok" = both
// may coexist). R/W/RW = access; DA/DW/DR/DN = deny all/write/read/none.
//
//            new:  R-DN  R-DW  R-DR  R-DA  W-DN  W-DW  W-DR  W-DA  RW-DN RW-DW RW-DR RW-DA
//   R-DN           ok    ok    --    --    ok    ok    --    --    ok    ok    --    --
//   R-DW           ok    ok    --    --    --    --    --    --    --    --    --    --
//   R-DR           --    --    --    --    ok    ok    --    --    --    --    --    --
//   R-DA           --    --    --    --    --    --    --    --    --    --    --    --
//   W-DN           ok    --    ok    --    ok    --    ok    --    ok    --    ok    --
//   W-DW           ok    --    ok    --    --    --    --    --    --    --    --    --
//   W-DR           --    --    --    --    ok    --    ok    --    --    --    --    --
//   W-DA           --    --    --    --    --    --    --    --    --    --    --    --
//   RW-DN          ok    --    --    --    ok    --    --    --    ok    --    --    --
//   RW-DW          ok    --    --    --    --    --    --    --    --    --    --    --
//   RW-DR          --    --    --    --    ok    --    --    --    --    --    --    --
//   RW-DA          --    --    --    --    --    --    --    --    --    --    --    --
//
// How: each open holds open-file-description locks (F_OFD_SETLK) on bytes far
// beyond any real file size: shared locks on the bytes "has read", "has
// write", "denies read", "denies write" that apply to it. A new open tests the
// opposite bytes for locks of other opens while it holds an exclusive lock on
// a guard, so that test and take are one step. The locks belong to the open
// file description: closing the file, or the death of its process, releases
// them at once. The guard is a byte of a host-wide guard file chosen by the
// file's identity (so that read-only opens can take it) and, for opens that
// can write, also a guard byte of the file itself, which other machines
// sharing the file over a network see.
#pragma once

#include <sys/stat.h>

#include "platform/open_mode.h"

namespace plat {

// Takes the sharing locks for an open of fd (opened for reading, and for
// writing when the mode writes). Returns 0, or 5 when the rules forbid the open.
int AcquireSharing(int fd, const struct stat& st, OpenMode mode);

}  // namespace plat
