// The one form of the setup starter: a small window that says it is busy
// while the installer is found on the medium (FormCreate), copied into the
// Windows directory and started there with the start-up token (FormActivate).
// Then the program ends. Its exit status is 0 when the installer was
// started, else the code of what kept it from starting: that of the search
// for INSTL32.EXE on the medium (2 or 3), of a copy that broke off in the
// middle, or of the start. With /ANSWERS=FILE the installer runs unattended
// from that answer file; setup waits for it and ends with its exit status.
#pragma once

#include <QLabel>
#include <QWidget>

#include "platform/short_string.h"

class TMainSetupForm : public QWidget {
  Q_OBJECT

 public:
  // Runs FormCreate; a missing installer has then ended the program.
  explicit TMainSetupForm(QWidget* parent = nullptr);

  // The medium's directory in canonical form, without trailing backslash.
  const ShortString& SourceDir() const { return sourceDir_; }
  // The answer file of an unattended installation as a full DOS path; empty
  // for an installation with the wizard.
  const ShortString& AnswerFile() const { return answerFile_; }

  QLabel* Label1;
  QLabel* Label2;

 public slots:
  void FormCreate();
  void FormActivate();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RunInstallerUnattended(const ShortString& installer, const ShortString& windowsDir);

  ShortString sourceDir_;
  ShortString answerFile_;
  bool activated_ = false;
};

// The installer's parameters: the token, " V30 " and the source directory.
ShortString StartupParameters(const ShortString& sourceDir);
