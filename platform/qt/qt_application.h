// The application object of the GUI programs, as the form library gives one:
// the program's title (the caption of the top-level error box), its help
// file, and the top-level handler: a run-time I/O error that escapes an
// event handler is shown in the box "I/O error N" and the program goes on,
// as the form library's handler does. For its lifetime it puts the layer's
// Qt backends in place: the pump, beep, busy cursor and help viewer, and the
// Qt message boxes where a desktop can show them (elsewhere, and always in
// unattended mode, boxes go to standard error and take their default button).
//
// The program's parameters are all its own: Qt is given none of them, so
// that a parameter never turns into a Qt option; Qt takes its settings from
// the environment (QT_QPA_PLATFORM and the others). Where no desktop can be
// reached the program still runs, without a window to see, its boxes on
// standard error.
#pragma once

#include <QApplication>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io_error.h"
#include "platform/qt/qt_pump.h"
#include "platform/qt/qt_ui.h"
#include "platform/short_string.h"

namespace plat {

namespace detail {
// What must be ready before Qt starts: the layer's program start (COMSPEC is
// set before Qt may start threads of its own) and Qt's own command line,
// which has to outlive the application object: the program's name and the
// platforms to try.
struct GuiProgramStart {
  GuiProgramStart(int argc, char** argv);
  std::vector<ShortString> parameters;  // argv[1..] in the ANSI code page
  std::string programName;              // argv[0]
  std::string platformOption = "-platform";
  std::string platforms;
  int qtArgc = 3;
  char* qtArgv[4] = {};
};
}  // namespace detail

class GuiApplication : private detail::GuiProgramStart, public QApplication {
 public:
  GuiApplication(int argc, char** argv);
  ~GuiApplication() override;
  GuiApplication(const GuiApplication&) = delete;
  GuiApplication& operator=(const GuiApplication&) = delete;

  // The one application object; null when the program has none.
  static GuiApplication* Instance();

  const std::vector<ShortString>& Parameters() const { return parameters; }
  const ShortString& Title() const { return title_; }
  void SetTitle(std::string_view title);
  // The program's icon on every window it shows: the sizes of the icon
  // compiled into the program as :/icons/NAME/ (qel_program_icon).
  void SetIcon(std::string_view name);
  // A DOS path in the ANSI code page.
  const ShortString& HelpFile() const { return helpFile_; }
  void SetHelpFile(std::string_view helpFile) { helpFile_ = ShortString(helpFile); }
  // Opens the help file at a context; false when there is no help file or
  // no viewer could be started.
  bool HelpContext(int context) const { return ShowHelpFile(helpFile_, context); }
  static bool ShowHelpFile(const ShortString& helpFile, int context);

  // Creates the program's forms, then runs the message loop until the
  // program ends; the result is the exit status. A run-time I/O error while
  // the forms are made is reported as the handler reports it and ends the
  // program with its code.
  int Run(const std::function<void()>& createForms);
  // Ends the program with an exit status when the running handler returns;
  // called before the loop has begun, it keeps the loop from starting.
  void Terminate(int exitStatus = 0);
  bool Terminated() const { return terminated_; }

  // The top-level handler's box: "I/O error N", the error icon, the title as caption.
  void ShowException(const RuntimeIoError& error) const;

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  ShortString title_;
  ShortString helpFile_;
  bool terminated_ = false;
  int exitStatus_ = 0;
  QtPump pump_;
  QtUi ui_;
};

}  // namespace plat
