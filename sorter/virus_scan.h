// The virus scanning hook of the sorting pass. Each attachment but the
// envelope is copied into VIRUSCAN and handed to the site's scanner
// (VIRUS.BAT, or the VIRUSCMD= command); a copy that the scanner deleted or
// whose time stamp it changed marks an infected attachment. Infected
// attachments leave the message with their stored files, VIRUS.TXT is
// appended to the message, and the administrator gets an alert. How the
// scanner is run, and how sorters take turns, is the build's (build.h).
#pragma once

#include <string>

#include "platform/text_file.h"
#include "sorter/pass_types.h"
#include "sorter/sorter_state.h"

namespace sorter {

// Whether the attachments of the message about to be sorted are scanned: the
// run asked for it, and a scanner is configured (a VIRUSCMD= value, or a
// VIRUS.BAT in the current directory that can be opened). Makes RootDir\VIRUSCAN
// when they are.
bool ScanningOn(const SorterState& state);
// RootDir\VIRUSCAN, for a pass that scans; it may exist already.
void MakeScanDirectory(const SorterConfig& config);

// True for an 801 line whose attachment goes to the scanner: every one but
// the envelope's (a value beginning "ENVELOPE.TXT").
bool IsScannedAttachment(const ShortString& line);

// One attachment, given as its 801 and 802 lines: 0 when it is judged. A
// clean attachment's lines go to the work file; an infected one's name and
// the build's mark are added to infected, and its lines stay out of the work
// file. Its stored file stays until the work file takes the message's place
// (ReplaceMessageByWorkFile), so that a pass killed before then finds every
// attachment again. The code of the failure, logged, when the attachment
// cannot be copied, and 5 when its 802 value names no file of the store.
int ScanAttachment(const SorterConfig& config, const ShortString& base, const ShortString& nameLine,
                   const ShortString& fileLine, plat::TextFile& work, ShortString& infected);

// The end of the scan of a message that lost attachments: currentLine (the
// first line after the header, "999" at the end of the file) and every line
// after it go to the work file, then each line of VIRUS.TXT as a 900 line;
// both files are closed.
void FinishWorkFile(plat::TextFile& message, plat::TextFile& work, const ShortString& currentLine);

// The work file that FinishWorkFile completed takes the message file's place,
// once the stored files of the attachments it left out are deleted: 0, or
// the code of the failure. Nothing to do when the work file is gone: that
// was done before.
int ReplaceMessageByWorkFile(const SorterConfig& config, const ShortString& base);

// The alert about a message that lost attachments, to the administrator: who
// sent it, and the attachments removed from it.
PassEnd PostVirusAlert(NoticeParent& parent);

// The arguments of VIRUS.BAT: the copy and the message's flag file, each
// quoted by the Win32 rules, so that whatever characters the attachment's
// or the message's name holds, each arrives as one argument (%1, %2) and none
// is read as syntax.
std::string VirusBatArguments(const ShortString& copy, const ShortString& base);

}  // namespace sorter
