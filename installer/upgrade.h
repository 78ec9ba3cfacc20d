// Carrying a v2.2x installation over into a new directory, before the
// medium is copied: its databases and address file, the first group under
// its new name, and QEL3.INI built from the old QEL.INI with every gate
// directory of the old tree moved under the new one.
#pragma once

#include <string_view>

#include "platform/short_string.h"

// The 64 characters of a stored password, in the order the gateway's
// administrator program reads them: the standard Base64 alphabet.
inline constexpr std::string_view kPasswordAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The password as the administrator program stores it: each three bytes
// become four characters of the alphabet (the bit grouping of Base64); a
// last group of one or two bytes gives two or three characters, and nothing
// fills it up. The result is cut at 255 characters.
ShortString EncodePassword(const ShortString& password);

// Carries the installation in OldDir (canonical form) over into InstallDir,
// whose GATES directory exists:
//  - GATES\QEL.ADR to GATES\MSMAIL\QEL.ADR, and GATES\GROUP.DB, PRIV.DB,
//    PRIV.QEL and PRIV.INT, each keeping its date; one that is not there or
//    cannot be copied is passed over;
//  - the first group of the new GROUP.DB renamed " Default Group";
//  - QEL3.INI: the lines of QEL.INI, first to last, in the ANSI code page;
//    a PW= line of [Administrator] with its value encoded; a Dir= line that
//    names a directory in the old GATES directory (or that directory itself)
//    names the same place under InstallDir\GATES, which is made with IN and
//    OUT and given the old one's DIR_SYNC.TXT and PO.MAP. A Dir= line that
//    would lead out of InstallDir\GATES ("..", a drive, a name no directory
//    can have) or that cannot be named in 255 characters stays as it is, as
//    one that names a directory outside the old tree does;
//  - [Administrator] FirstRun=ON, and [UUCP] Systems= the first line of the
//    old SYSTEMS file when there is one.
// Nothing that lies outside the old tree is carried in: a file of it that is
// a link to elsewhere counts as missing, and a QEL.INI that is one ends the
// run with 5. A missing QEL.INI or GROUP.DB, and a read or write failure in
// them, raise the run-time I/O error, which ends the run; so does a disk that
// fills up while a file is copied, rather than leave a database cut short.
void CarryOverOldInstallation();
