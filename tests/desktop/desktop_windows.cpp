// desktop_windows MODE: the programs' real windows on the X server of
// DISPLAY, for the tests that look at them as a user does (desktop_test).
// It says on standard output where the window manager put each window, with
// its frame, and what has the focus, then "ready"; the test then saves the
// screen and ends it.
//   wizard      the installer's main window with the wizard, as instl32 starts
//   copy        the installer's main window with the copy window
//   launch      StartDeck in the current directory, then its Help Contents
//   properties  StartDeck's Properties of the row QEL cc:Mail VIM
//   menu        the entries of the submenu QEL in $XDG_DATA_HOME/applications,
//               each with its icon as a menu finds it
// The caret does not blink, so that a picture shows it whenever it is taken.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "installer/main.h"
#include "installer/step.h"
#include "launcher/main_form.h"
#include "launcher/prop1.h"
#include "platform/qt/qt_application.h"
#include "tests/support/desktop_entry.h"

namespace {

bool Framed(const QWidget* window) {
  return window != nullptr && window->isVisible() && window->frameGeometry() != window->geometry();
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void SayFrame(const char* what, const QWidget& window) {
  const QRect frame = window.frameGeometry();
  Say(std::string(what) + " " + std::to_string(frame.x()) + " " + std::to_string(frame.y()) + " " +
      std::to_string(frame.width()) + " " + std::to_string(frame.height()));
}

std::string FocusName() {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr ? focus->objectName().toStdString() : "none";
}

template <typename Widget>
Widget* Shown() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* widget = qobject_cast<Widget*>(window); widget != nullptr && widget->isVisible()) return widget;
  return nullptr;
}

// Looks every 20 ms until the windows are framed and what must hold does,
// then tells it all: the window manager frames a window some time after it
// is shown, and places it again once the frame is known.
void WhenSettled(const std::function<bool()>& settled, const std::function<void()>& tell) {
  auto* poll = new QTimer(qApp);
  auto polls = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [=] {
    if (!settled() && ++*polls < 500) return;
    poll->stop();
    // A last look after the moves the framing made have been taken.
    QTimer::singleShot(200, [tell] {
      tell();
      Say("ready");
    });
  });
  poll->start(20);
}

// The submenu QEL as a menu shows it: each entry's name with its icon.
QWidget* MenuOfEntries() {
  auto* menu = new QWidget;
  menu->setWindowTitle("QEL menu");
  auto* rows = new QVBoxLayout(menu);
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const std::filesystem::path folder = std::filesystem::path(dataHome != nullptr ? dataHome : "") / "applications/QEL";
  std::vector<std::filesystem::path> files;
  for (const auto& file : std::filesystem::directory_iterator(folder)) files.push_back(file.path());
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    const testing_support::DesktopEntry entry = testing_support::ReadDesktopEntry(file.string());
    const std::string icon = testing_support::LookUpIcon(entry.at("Icon"), 32);
    auto* row = new QLabel(menu);
    row->setText(QStringLiteral("<img src=\"%1\" width=32 height=32 align=middle>&nbsp;&nbsp;<b>%2</b><br>"
                                "<small>%3</small>")
                     .arg(QString::fromStdString(icon), QString::fromStdString(entry.at("Name")),
                          QString::fromStdString(entry.at("Comment"))));
    rows->addWidget(row);
  }
  Say("entries " + std::to_string(files.size()));
  menu->resize(420, 60 * static_cast<int>(files.size()) + 20);
  return menu;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  plat::GuiApplication application(1, argv);
  QApplication::setCursorFlashTime(0);
  std::unique_ptr<QWidget> main;
  if (mode == "wizard" || mode == "copy") {
    application.SetTitle("Installation");
    application.SetIcon("qel-instl32");
    auto* installation = new TInstallation;
    main.reset(installation);
    installation->show();
    if (mode == "wizard") {
      // The first tick of the main window runs the wizard, as in instl32.
      WhenSettled([&] { return Framed(installation) && Framed(Shown<TStepForm>()); }, [&] {
        SayFrame("main", *installation);
        SayFrame("wizard", *Shown<TStepForm>());
        Say("focus " + FocusName());
      });
    } else {
      installation->Timer1->stop();
      installation->ShowDiskFeatures(3);
      CopyWindow& copy = installation->CreateCopyWindow();
      copy.ShowFiles("D:\\DISK3\\QELWSORT.EXE", "C:\\QEL3\\QELWSORT.EXE");
      copy.ThisDisk().SetMaxValue(100);
      copy.ThisDisk().SetProgress(60);
      copy.Installation().SetMaxValue(100);
      copy.Installation().SetProgress(35);
      copy.Show();
      WhenSettled([&] { return Framed(installation) && Framed(installation->CopyFiles()); }, [&] {
        SayFrame("main", *installation);
        SayFrame("copy", *installation->CopyFiles());
      });
    }
  } else if (mode == "launch" || mode == "properties") {
    application.SetTitle("QEL StartDeck");
    application.SetHelpFile("QEL3.HLP");
    application.SetIcon("qel-launch");
    auto* form = new TLaunchForm({});
    main.reset(form);
    form->show();
    if (mode == "launch") {
      WhenSettled([&] { return Framed(form) && form->isActiveWindow(); }, [&] {
        SayFrame("main", *form);
        Say("focus " + FocusName());
        Say("current " + std::to_string(form->CheckListBox1->currentRow()));
        Say("highlighted " + std::to_string(form->HighlightedRow()));
        form->HelpContents1->trigger();
      });
    } else {
      const QList<QListWidgetItem*> rows = form->CheckListBox1->findItems("QEL cc:Mail VIM", Qt::MatchExactly);
      if (!rows.empty()) form->CheckListBox1->setCurrentItem(rows.front());
      QTimer::singleShot(0, form, &TLaunchForm::PropBtnClick);
      WhenSettled([&] { return Framed(Shown<TProperties>()); }, [&] {
        const TProperties* properties = Shown<TProperties>();
        SayFrame("properties", *properties);
        Say(std::string("readonly ") + (properties->Edit2->isReadOnly() ? "1" : "0"));
      });
    }
  } else if (mode == "menu") {
    main.reset(MenuOfEntries());
    main->show();
    WhenSettled([&] { return Framed(main.get()); }, [&] { SayFrame("menu", *main); });
  } else {
    std::fprintf(stderr, "desktop_windows: no such mode: %s\n", mode.c_str());
    return 2;
  }
  return application.exec();
}
