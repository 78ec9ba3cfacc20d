#include "installer/unattended.h"

#include <cstdio>
#include <functional>
#include <string>

#include "common/file_probe.h"
#include "installer/answer_file.h"
#include "installer/exit_status.h"
#include "installer/installation_run.h"
#include "installer/setupvar.h"
#include "installer/step_state.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/message_box.h"

namespace {

// The time between two progress lines at least.
constexpr std::uint32_t kLineIntervalMs = 250;

// Text is kept in Windows-1252 and written as UTF-8. The flush makes each line appear at once,
// even when the stream goes to a pipe or a file.
void PrintLine(std::FILE* stream, const ShortString& text) {
  const std::string line = plat::ToUtf8(plat::CodePage::kAnsi1252, text.view()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

class ProgressGauge : public Gauge {
 public:
  explicit ProgressGauge(std::function<void()> changed) : changed_(std::move(changed)) {}

 protected:
  void Changed() override { changed_(); }

 private:
  std::function<void()> changed_;
};

// The copy window of a run nobody watches: its gauges become lines such as
// "Disk 2 of 7: 35% (installation 21%)".
class ProgressLines : public CopyWindow {
 public:
  Gauge& ThisDisk() override { return thisDisk_; }
  Gauge& Installation() override { return installation_; }
  void ShowFiles(const ShortString&, const ShortString&) override {}
  void Show() override {}

  void BeginDisk(int disk) { disk_ = disk; }
  // A line when something changed, once per interval; forced: at once. The
  // gauges change with every block of the copy, and a look at the clock
  // costs more than a block: the clock is looked at once for each new
  // figure, which shows with the next change when it came too soon.
  void Report(bool forced = false) {
    if (disk_ == 0) return;
    const Shown now{disk_, thisDisk_.PercentDone(), installation_.PercentDone()};
    if (now == shown_ || (!forced && now == lookedAt_)) return;
    lookedAt_ = now;
    const std::uint32_t tick = plat::GetClock().TickMs();
    if (!forced && shown_.disk != 0 && tick - shownAt_ < kLineIntervalMs) return;
    shown_ = now;
    shownAt_ = tick;
    PrintLine(stdout, "Disk " + std::to_string(now.disk) + " of " + std::to_string(DiskCount) + ": " +
                          std::to_string(now.thisDisk) + "% (installation " + std::to_string(now.installation) +
                          "%)");
  }

 private:
  struct Shown {
    int disk = 0;
    int thisDisk = -1;
    int installation = -1;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  ProgressGauge thisDisk_{[this] { Report(); }};
  ProgressGauge installation_{[this] { Report(); }};
  int disk_ = 0;
  Shown shown_;
  Shown lookedAt_;  // the figures of the last look at the clock
  std::uint32_t shownAt_ = 0;
};

// Nobody can insert a disk: the prompt is told on standard error and
// answered Cancel.
class NoDiskPrompt : public InputDialog {
 public:
  bool Execute() override {
    PrintLine(stderr, Title + ": " + Caption + " " + Text + " (nobody can insert a disk in an unattended run)");
    return false;
  }
};

class UnattendedUi : public InstallationUi {
 public:
  explicit UnattendedUi(const AnswerFile& answers) : answers_(answers) {}

  bool RunWizard() override {
    // Must precede the reading of the answers, because the reset values of Step1Rec serve as the
    // initial directories for keys left out.
    ResetWizardState();
    ShortString upgrade, updateOnly;
    // The first bad key ends the wizard, so a second one is not reported in the same run.
    if (!answers_.Choice("Upgrade", {"1", "0"}, upgrade) || !answers_.Choice("UpdateOnly", {"OK"}, updateOnly))
      return false;
    const DirectoryPageInput page{answers_.Field("TargetDir", Step1Rec.TargetDir), upgrade == "1",
                                  answers_.Field("OldDir", Step1Rec.OldDir)};
    // The UpdateOnly answer works by choosing the default button of the question about an existing
    // installation: OK when it was given, otherwise Cancel. The drive check follows because it
    // reads the stored target.
    if (!ValidateDirectoryPage(page, updateOnly == "OK") || !CheckTargetDrive()) return false;
    if (!UpdateOnly) {
      std::array<ShortString, kSiteContactFields> fields;
      const char* keys[kSiteContactFields] = {"Company", "Contact", "Tel", "Fax", "Email"};
      // Read with Get and not Field, so contact details keep their case.
      for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = answers_.Get("RegInfo", keys[i]);
      StoreSiteContact(fields);
    }
    return true;
  }
  CopyWindow& CreateCopyWindow() override {
    PrintLine(stdout, (UpdateOnly ? "Updating " : "Installing into ") + Step1Rec.TargetDir);
    return window_;
  }
  // Forced, so that the last percentages are not lost to the interval.
  void ReleaseCopyWindow() override { window_.Report(true); }
  void ShowDiskFeatures(int disk) override { window_.BeginDisk(disk); }
  void HideFeatureText() override {}
  InputDialog& DiskPrompt() override { return diskPrompt_; }
  void Pause(std::uint16_t) override {}  // nobody is there to look
  void FocusMainWindow() override {}

 private:
  // Only a reference is held, so the AnswerFile must outlive this object; RunUnattended declares
  // it first.
  const AnswerFile& answers_;
  ProgressLines window_;
  NoDiskPrompt diskPrompt_;
};

int ExitStatusOf(RunEnd end) {
  switch (end) {
    case RunEnd::kCompleted: return kExitCompleted;
    // RunWizard returns false only when an answer or a check was refused, hence this status for a
    // cancelled wizard.
    case RunEnd::kWizardCancelled: return kExitAnswerRefused;
    case RunEnd::kGaveUpAtDiskPrompt: return kExitDiskNotThere;
    case RunEnd::kCopyCancelled: break;
  }
  return kExitCancelled;
}

}  // namespace

int RunUnattended(const ShortString& answerFile) {
  if (ProbeFile(answerFile, true, false) != 0) return kExitNoAnswerFile;
  try {
    AnswerFile answers;
    if (!answers.Load(answerFile)) return kExitAnswerRefused;
    UnattendedUi ui(answers);
    return ExitStatusOf(RunInstallation(ui));
  } catch (const plat::RuntimeIoError& error) {
    plat::ReportIoErrorBox(error, "Installation", false);
    return error.code();
  }
}
