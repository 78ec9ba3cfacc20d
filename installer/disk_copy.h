// The copy of the whole distribution, disk by disk, in the layout the
// start-up found (startup.h), with the gauges' ranges of each layout and, on
// separate disks, the prompt for each disk until its label file is there.
#pragma once

#include "installer/installation_ui.h"

// Copies every disk into InstallDir, showing the copy window and each
// disk's feature text; stops after the disk in progress when the user
// cancels (CancelRequested). False when the user gave up at a disk prompt:
// the program then ends at once.
bool CopyDistribution(InstallationUi& ui, CopyWindow& window);

// Asks for disk n until its label file is found at the path the user gives
// (SourceDir then holds it; true) or the user confirms giving up (false).
bool PromptForDisk(int disk, InputDialog& dialog);
