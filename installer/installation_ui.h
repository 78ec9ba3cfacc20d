// What the installation run needs of its windows, without them: the form
// set of the desktop (main.h, copy_fil.h, step.h, inputdlg.h) is one face
// of it, the unattended run (unattended.h) another, which shows nothing and
// takes the wizard's answers from a file.
#pragma once

#include <cstdint>

#include "installer/gauge.h"
#include "platform/short_string.h"

// The copy window: two gauges, the file being copied, a Cancel button that
// sets CancelRequested.
class CopyWindow {
 public:
  virtual ~CopyWindow() = default;
  virtual Gauge& ThisDisk() = 0;
  virtual Gauge& Installation() = 0;
  virtual void ShowFiles(const ShortString& source, const ShortString& destination) = 0;
  virtual void Show() = 0;
};

// The input dialog component of the disk prompt: a window caption (Title),
// a label (Caption) and an edit field (Text, at most MaxLength characters;
// 0: no limit).
class InputDialog {
 public:
  virtual ~InputDialog() = default;
  // Shows the dialog; true when it ended with OK, Text then holding the edit field.
  virtual bool Execute() = 0;

  ShortString Title;
  ShortString Caption;
  ShortString Text;
  int MaxLength = 0;
  int HelpContext = 0;
};

class InstallationUi {
 public:
  virtual ~InstallationUi() = default;
  // The wizard from its first page; true when it ended with Finish.
  virtual bool RunWizard() = 0;
  // Makes the copy window, not shown yet; it lives until ReleaseCopyWindow.
  virtual CopyWindow& CreateCopyWindow() = 0;
  virtual void ReleaseCopyWindow() = 0;
  // The main window's feature text for disk n (1 to 7), or none.
  virtual void ShowDiskFeatures(int disk) = 0;
  virtual void HideFeatureText() = 0;
  virtual InputDialog& DiskPrompt() = 0;
  // Gives a person time to see what the windows show, keeping them alive.
  virtual void Pause(std::uint16_t seconds) = 0;
  virtual void FocusMainWindow() = 0;
};
