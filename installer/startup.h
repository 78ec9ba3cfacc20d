// The installer's start-up: it runs only when setup started it (one of its
// parameters holds the start-up token), takes over the medium's directory,
// and finds out how the seven disks lie on the medium:
//
//   disk directories  the parent of SourceDir holds DISK2\DISK.2 (DISK1 to
//                     DISK7 side by side): each is copied, without prompts
//   single directory  SourceDir holds every label file DISK.2 to DISK.7:
//                     it is copied once
//   separate disks    neither (diskettes): SourceDir is copied seven times,
//                     the user asked for each disk until its label is there
#pragma once

#include <vector>

#include "platform/short_string.h"

struct StartRequest {
  bool validStart = false;  // a parameter holds the start-up token
  bool unattended = false;  // /ANSWERS= was given
  ShortString answerFile;   // its value, as given
};

// Scans the parameters, each in canonical form: one that holds the token
// anywhere makes the start valid; one whose first ":" is its second
// character becomes SourceDir (the last such). A parameter /ANSWERS=FILE
// names the answer file of an unattended run (its value is taken as it
// stands, blanks and case kept) and counts for neither. Also sets IniName
// and DiskDirMode to their start values.
StartRequest ScanParameters(const std::vector<ShortString>& parameters);

// Sets DiskLabels, DiskCount, DiskDirMode for the layout of the medium at
// SourceDir, and clears InstallDir.
void FindDiskLayout();
