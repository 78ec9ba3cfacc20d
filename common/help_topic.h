// The gateway's help file, InstallDir\QEL3.HLP, opened at a topic.
#pragma once

// Opens the help file in the help viewer at a context; a missing help file
// is reported in the find-mode probe's box, a context below 0 only probes.
void ShowHelpTopic(int context);
