#include "launcher/prop1.h"

#include <string>

#include "common/file_probe.h"
#include "common/file_utilities.h"
#include "common/gemevar.h"
#include "common/help_topic.h"
#include "common/ini_file.h"
#include "launcher/form_helpers.h"
#include "platform/file_services.h"
#include "platform/qt/qt_forms.h"
#include "platform/qt/qt_text.h"

namespace {

constexpr char kLaunch[] = "Launch";

// The fields hold Unicode and the table holds ANSI text, so field values pass through here before
// they are compared or stored.
ShortString AnsiText(const QLineEdit* edit) { return plat::AnsiOfQtText(edit->text()); }

}  // namespace

// Folds only the letters a to z, then looks for the names anywhere in the full path, so
// "C:\GW\ssnd.exe" gives "3". The first match wins, and a longer file name that ends in one of the
// names matches as well.
const char* KeySuffix(const ShortString& program) {
  ShortString upper = program;
  for (std::size_t i = 0; i < upper.size(); ++i)
    if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
  if (upper.contains("UUCP.EXE") || upper.contains("UUIP.EXE")) return "1";
  if (upper.contains("SSRV.EXE")) return "2";
  if (upper.contains("SSND.EXE")) return "3";
  if (upper.contains("POP.EXE")) return "4";
  return "";
}

TProperties::TProperties(QWidget* mainWindow, ModuleTable& table)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Label3(new QLabel(this)),
      GroupBox1(new QGroupBox(this)),
      Label1(new QLabel("Command Line:", GroupBox1)),
      Edit2(new QLineEdit(GroupBox1)),
      Button2(new QPushButton("---", GroupBox1)),
      Label2(new QLabel("Working Directory:", GroupBox1)),
      Edit3(new QLineEdit(GroupBox1)),
      Button3(new QPushButton("---", GroupBox1)),
      Label4(new QLabel("Parameters:", GroupBox1)),
      Edit4(new QLineEdit(GroupBox1)),
      OK(new QPushButton("&OK", this)),
      Cancel(new QPushButton("&Cancel", this)),
      Help(new QPushButton("&Help", this)),
      OpenDialog1(new QFileDialog(this)),
      DirDialog1(new TDirDialog(this)),
      table_(&table) {
  setObjectName("Properties");
  setWindowTitle("Properties");
  setFixedSize(420, 228);
  plat::PlaceControls({
      {Label3, "Label3", {12, 8, 396, 30}},       {GroupBox1, "GroupBox1", {8, 44, 404, 138}},
      {Label1, "Label1", {10, 22, 116, 18}},      {Edit2, "Edit2", {128, 20, 234, 22}},
      {Button2, "Button2", {366, 20, 28, 22}},    {Label2, "Label2", {10, 60, 116, 18}},
      {Edit3, "Edit3", {128, 58, 234, 22}},       {Button3, "Button3", {366, 58, 28, 22}},
      {Label4, "Label4", {10, 98, 116, 18}},      {Edit4, "Edit4", {128, 96, 266, 22}},
      {OK, "OK", {168, 192, 75, 25}},             {Cancel, "Cancel", {252, 192, 75, 25}},
      {Help, "Help", {336, 192, 75, 25}},
  });
  OpenDialog1->setObjectName("OpenDialog1");
  DirDialog1->setObjectName("DirDialog1");
  Label1->setBuddy(Edit2);
  Label2->setBuddy(Edit3);
  Label4->setBuddy(Edit4);

  QFont large = Label3->font();
  large.setBold(true);
  large.setPointSize(16);
  Label3->setFont(large);
  OK->setDefault(true);

  // The old dialog style, in the program's own widgets on every desktop.
  OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  DirDialog1->HelpContext = 0;

  connect(Edit2, &QLineEdit::textChanged, this, &TProperties::Edit5Change);
  connect(Button2, &QPushButton::clicked, this, &TProperties::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TProperties::Button3Click);
  connect(OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Help, &QPushButton::clicked, this, &TProperties::HelpClick);
  PlaceBesideMainWindow(*this, mainWindow);
}

void TProperties::ShowEntry(int row) {
  ModuleEntry& entry = (*table_)[static_cast<std::size_t>(row - 1)];
  Label3->setText(plat::QtTextOfAnsi(entry.Caption));
  Edit2->setText(plat::QtTextOfAnsi(entry.Program));
  Edit3->setText(plat::QtTextOfAnsi(entry.WorkDir));
  Edit4->setText(plat::QtTextOfAnsi(entry.Parameters));
  Edit5Change();
  if (FullInstall) {
    for (QLineEdit* edit : {Edit2, Edit3, Edit4}) plat::ShowReadOnly(*edit);
    setWindowTitle("Properties  (Read Only)");
    Label3->setText(plat::QtTextOfAnsi(entry.Caption + "  (Read Only)"));
    Button2->setEnabled(false);
    Button3->setEnabled(false);
  }
  const ShortString program = AnsiText(Edit2);
  const ShortString workDir = AnsiText(Edit3);
  const ShortString parameters = AnsiText(Edit4);
  if (exec() == QDialog::Accepted && !FullInstall) ApplyChanges(entry, program, workDir, parameters);
}

// The last three parameters are the field texts from before the user's edits. The row takes all
// three fields, but a key is written only when its text differs from the earlier one, so untouched
// values add no lines to the INI file.
void TProperties::ApplyChanges(ModuleEntry& entry, const ShortString& program, const ShortString& workDir,
                               const ShortString& parameters) {
  MakeAttributesNormal(DefaultIniFile());
  entry.Program = AnsiText(Edit2);
  // Taken after the assignment, so the suffix follows the program as edited: with SSRV.EXE in the
  // path the keys are CommandLine2, Parameters2 and, for a row without a section, Dir2.
  const ShortString suffix = KeySuffix(entry.Program);
  if (entry.Program != program) WriteIniString(kLaunch, "CommandLine" + suffix, entry.Program, ShortString());
  entry.WorkDir = AnsiText(Edit3);
  if (entry.WorkDir != workDir) {
    // A row without a section of its own (the engine, a network server)
    // keeps its working directory in [Launch] under its suffix; a section
    // with an empty name would be the top lines of the file.
    if (entry.Section.empty())
      WriteIniString(kLaunch, "Dir" + suffix, entry.WorkDir, ShortString());
    else
      WriteIniString(entry.Section, "Dir", entry.WorkDir, ShortString());
  }
  // Clearing the field is a change like any other and writes an empty value.
  entry.Parameters = AnsiText(Edit4);
  if (entry.Parameters != parameters)
    WriteIniString(kLaunch, "Parameters" + suffix, entry.Parameters, ShortString());
}

void TProperties::Edit5Change() { OK->setEnabled(!Edit2->text().isEmpty()); }

void TProperties::Button2Click() {
  OpenDialog1->setWindowTitle("Select Program File");
  OpenDialog1->setNameFilters({"Programs (*.EXE *.exe)", "All Files (*)"});
  std::string hostDir;
  // The file dialog works on host paths while the table holds DOS paths, so the directory is
  // translated on the way in and the chosen file on the way out. If the first translation fails,
  // the dialog keeps the directory it had; if the second fails, Edit2 stays as it was.
  if (plat::Win32().HostPath(InstallDir, hostDir) == 0) OpenDialog1->setDirectory(QString::fromStdString(hostDir));
  if (OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().empty()) {
    ShortString program;
    if (plat::Win32().DosPathOfHost(OpenDialog1->selectedFiles().front().toStdString(), program))
      Edit2->setText(plat::QtTextOfAnsi(program));
  }
  // Runs after a cancelled choice too, so the current directory is InstallDir again whatever
  // happened in between.
  ChangeDir(InstallDir);
}

void TProperties::Button3Click() {
  DirDialog1->Directory = AnsiText(Edit3);
  DirDialog1->Title = "Working Directory";
  // Browsing begins at InstallDir when the field is empty or when the probe of a file name inside
  // the directory returns 3.
  if (DirDialog1->Directory.empty() || ProbeFile(DirDialog1->Directory + "\\KZX.TMP", false, true) == 3)
    DirDialog1->Directory = InstallDir;
  if (DirDialog1->Execute()) Edit3->setText(plat::QtTextOfAnsi(DirDialog1->Directory));
  ChangeDir(InstallDir);
}

// Leaves the dialog and its edits open, unlike the Help button of the Preferences dialog.
void TProperties::HelpClick() { ShowHelpTopic(kHelpContext); }

void TProperties::keyPressEvent(QKeyEvent* event) {
  if (!OpenHelpOnF1(*event, kHelpContext)) QDialog::keyPressEvent(event);
}
