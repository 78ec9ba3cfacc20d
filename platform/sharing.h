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
// write", "denies read", "denies write" that apply to it. A new open takes its
// own and then tests the opposite bytes for locks of other opens: of two opens
// that meet, whichever takes its marks last sees the other's, so two opens the
// rules forbid never both succeed. One that sees others' marks gives its own
// back and goes the careful way: it tests first and is refused at once when an
// existing open forbids it, else takes its marks and tests again; two that
// saw each other there both step back and try again after pauses of their
// own, a few times, so that one gets the file. (A refused open's marks stand
// for the moment between its take and its test, as the marks of two opens
// that step back do: an open that looks just then is refused too, as if the
// file had been held for that moment.) An open of the Win32 build tests the
// bytes by an exclusive lock for a moment (sharing_win32.cpp); one that meets
// such a lock steps back and tries again as well.
// Shared locks need only the read access that every open has, so no guard
// file is needed that every user of a file would have to be able to lock,
// and nothing any other process holds makes an open wait. The locks belong
// to the open file description: closing the file, or the death of its
// process, releases them at once, and over a network file system whose locks
// reach the server they hold between machines too. A file system that keeps
// no locks cannot keep the rules: an open there is refused (5) with a note on
// standard error, never made unshared.
#pragma once

#include <string_view>

#include "platform/host_handle.h"
#include "platform/open_mode.h"

namespace plat {

// Takes the sharing locks for an open of handle (opened for reading, and for
// writing when the mode writes) of the file at hostPath. Returns 0, or 5 when
// the rules forbid the open or the file system cannot keep them.
int AcquireSharing(HostHandle handle, OpenMode mode, std::string_view hostPath);

// Makes an open of handle that holds the marks of from hold only those of
// to, a narrower hold (fewer accesses, fewer denials): the marks beyond to's
// are given back, the others stay, so that there is no moment at which the
// open holds less than to. Always succeeds.
void NarrowSharing(HostHandle handle, OpenMode from, OpenMode to);

}  // namespace plat
