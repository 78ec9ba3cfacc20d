// What the in-process tests of the installation run share: a DOS tree with
// a medium on D: (write-protected, as a CD-ROM), files dated as a medium
// dates them, and windows that record what the run shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installer/installation_ui.h"
#include "platform/dos_time.h"
#include "tests/support/dos_tree.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_ui.h"

namespace installer_test {

inline constexpr std::uint32_t kMediumDate = plat::PackDosTime({1997, 3, 1, 10, 0, 0});
inline constexpr std::uint32_t kOlderDate = plat::PackDosTime({1996, 5, 2, 8, 30, 0});

class RecordingWindow : public CopyWindow {
 public:
  Gauge& ThisDisk() override { return thisDisk; }
  Gauge& Installation() override { return installation; }
  void ShowFiles(const ShortString& source, const ShortString& destination) override {
    sources.push_back(source.str());
    destinations.push_back(destination.str());
  }
  void Show() override { ++shown; }

  Gauge thisDisk;
  Gauge installation;
  std::vector<std::string> sources;
  std::vector<std::string> destinations;
  int shown = 0;
};

// A disk prompt answered from a script: each answer is OK with a path, or
// Cancel (nullopt-like: ok false).
class ScriptedPrompt : public InputDialog {
 public:
  struct Answer {
    bool ok;
    std::string path;
  };
  bool Execute() override;
  std::vector<Answer> answers;
  std::vector<std::string> captions;  // the label of each showing
  std::vector<std::string> texts;     // the edit field as shown
};

class RecordingUi : public InstallationUi {
 public:
  // The wizard: fills in the answers and says whether it was finished.
  std::function<bool()> wizard = [] { return true; };

  bool RunWizard() override { return wizard(); }
  CopyWindow& CreateCopyWindow() override {
    ++created;
    return window;
  }
  void ReleaseCopyWindow() override { ++released; }
  void ShowDiskFeatures(int disk) override;
  void HideFeatureText() override { ++featuresHidden; }
  InputDialog& DiskPrompt() override { return prompt; }
  void Pause(std::uint16_t seconds) override { pauses.push_back(seconds); }
  void FocusMainWindow() override { ++focused; }

  RecordingWindow window;
  ScriptedPrompt prompt;
  std::vector<int> disks;  // the feature texts shown, by disk
  // The Installation gauge as each disk begins: its progress and range.
  std::vector<std::int64_t> installationAtDisk;
  std::vector<std::int64_t> installationRange;
  std::vector<std::uint16_t> pauses;
  int created = 0, released = 0, featuresHidden = 0, focused = 0;
};

// A fresh tree (C: the target drive, D: the medium in host MEDIUM) and the
// installer's globals as the start-up leaves them.
class InstallerTest : public ::testing::Test {
 protected:
  InstallerTest();
  ~InstallerTest() override;

  // A file on the medium (below host MEDIUM), dated.
  void PutOnMedium(const std::string& relative, const std::string& bytes, std::uint32_t dosTime = kMediumDate) const;
  // A file below C:, dated.
  void PutOnTarget(const std::string& relative, const std::string& bytes, std::uint32_t dosTime) const;
  // The DOS time stamp of a host file below the tree.
  std::uint32_t StampOf(const std::string& relative) const;
  // Lays out the seven disk directories, each with its label file and FILEn.DAT.
  void PutDiskDirectories() const;
  // Starts as the installer would from this medium directory (D:\...).
  void StartFrom(const char* sourceDir) const;

  testing_support::DosTree tree{"D=%ROOT%/MEDIUM:ro"};
  // The desktop's menus, which a full run adds to, lie in the tree.
  testing_support::ScopedEnv dataHome{"XDG_DATA_HOME", tree.Host("share").c_str()};
  testing_support::ScopedEnv configHome{"XDG_CONFIG_HOME", tree.Host("config").c_str()};
  testing_support::ScopedEnv windowsVersion{"QEL_WINVER", nullptr};
  testing_support::ScriptedMessageBoxes boxes;
  testing_support::ScriptedUi uiSeams;  // beeps
};

// A file of group records as GROUP.DB and PRIV.DB hold them: one record per
// name, numbered, with some bytes of their own besides.
std::string GroupRecords(const std::vector<std::string>& groupNames);

// Texts of the recorded boxes as "caption: text".
std::vector<std::string> BoxTexts(const testing_support::ScriptedMessageBoxes& boxes);

}  // namespace installer_test
