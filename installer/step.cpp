/*
 * Walks the user through the pages as a small state machine: page_ names the current page, GoTo
 * switches the stack, and FormShow loads the fields from the globals of step_state.h. Moving
 * either way first passes through ValidatePage, which writes the fields back, so the answers
 * outlive both the page and the form. UpdateOnly, set by the Directory page's check, makes both
 * directions skip the Register page. Finish ends the dialog with kModalOk; Cancel and Escape meet
 * in closeEvent, which asks before it ends with kModalCancel.
 */
#include "installer/step.h"

#include <QCloseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QValidator>

#include "common/file_probe.h"
#include "common/path_helpers.h"
#include "platform/qt/qt_text.h"
#include "installer/step_state.h"
#include "platform/dos_error.h"
#include "platform/message_box.h"
#include "platform/qt/qt_forms.h"

namespace {

constexpr int kClientWidth = 439;
constexpr int kClientHeight = 266;
constexpr int kActivationDrop = 30;

// A directory field upper-cases what is typed into it.
class UpperCaseInput : public QValidator {
 public:
  using QValidator::QValidator;
  // The string is changed in place and QLineEdit takes it over, so "c:\qel" becomes "C:\QEL". The
  // answer is the same for whatever is typed; the directory is judged when the page is left.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

// The picture of the left panel: an envelope on the backdrop's gradient.
QPixmap WizardPicture(QSize size) {
  QPixmap picture(size);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 0, size.height());
  gradient.setColorAt(0, QColor(255, 0, 0));
  gradient.setColorAt(1, QColor(0, 0, 0));
  painter.fillRect(picture.rect(), gradient);
  // The height comes from the width, so the envelope keeps its proportions in a panel of another
  // height. At 125 x 205 it is 87.5 wide and 57.5 high.
  const QRectF envelope(size.width() * 0.15, size.height() * 0.3, size.width() * 0.7, size.width() * 0.46);
  painter.setPen(QPen(Qt::white, 3));
  painter.setBrush(QColor(255, 255, 255, 60));
  painter.drawRect(envelope);
  // The path stays open, so the pen draws just the two slanting edges, while the brush still fills
  // the triangle and makes the flap lighter than the rest.
  QPainterPath flap;
  flap.moveTo(envelope.topLeft());
  flap.lineTo(envelope.center().x(), envelope.top() + envelope.height() * 0.55);
  flap.lineTo(envelope.topRight());
  painter.drawPath(flap);
  QFont font("Times New Roman");
  font.setStyleHint(QFont::Serif);
  font.setBold(true);
  font.setPixelSize(size.width() / 4);
  painter.setFont(font);
  painter.drawText(QRectF(0, envelope.bottom() + 8, size.width(), size.width() / 3.0), Qt::AlignCenter, "QEL");
  return picture;
}

ShortString FieldText(const QLineEdit& field) { return plat::AnsiOfQtText(field.text()); }

}  // namespace

TStepForm::TStepForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint),
      Panel1(new QFrame(this)),
      Image1(new QLabel(Panel1)),
      Notebook1(new QStackedWidget(this)),
      Bevel1(new QFrame(this)),
      BackButton(new QPushButton("<<< &Back", this)),
      NextButton(new QPushButton("&Next >>>", this)),
      Cancel(new QPushButton("&Cancel", this)),
      DirDialog1(new TDirDialog(this)) {
  setObjectName("StepForm");
  setWindowTitle("Installation Wizard");
  setFixedSize(kClientWidth, kClientHeight);

  QWidget* pages[3];
  const char* captions[3] = {"Directory", "Register", "Finished"};
  // The pages must be added in the order of the enum Page, because GoTo uses the enum's value as
  // the index into the stack.
  for (int i = 0; i < 3; ++i) {
    pages[i] = new QWidget(Notebook1);
    pages[i]->setObjectName(captions[i]);
    pages[i]->setWindowTitle(captions[i]);
    Notebook1->addWidget(pages[i]);
  }
  QWidget* directory = pages[0];
  Label1 = new QLabel("QEL will be installed in this directory:", directory);
  Label2 = new QLabel("If upgrading from QEL v3.0, select its directory.", directory);
  Edit1 = new QLineEdit(directory);
  Button1 = new QPushButton("---", directory);
  CheckBox1 = new QCheckBox("&Upgrade from QEL v2.2x", directory);
  Label3 = new QLabel("Enter old QEL22 directory:", directory);
  Edit2 = new QLineEdit(directory);
  Button2 = new QPushButton("---", directory);
  QWidget* site = pages[1];
  Label4 = new QLabel("Company:", site);
  Label5 = new QLabel("Contact:", site);
  Label6 = new QLabel("Telephone Number:", site);
  Label7 = new QLabel("Fax Number:", site);
  Label8 = new QLabel("E-Mail Address:", site);
  Edit3 = new QLineEdit(site);
  Edit4 = new QLineEdit(site);
  Edit5 = new QLineEdit(site);
  Edit6 = new QLineEdit(site);
  Edit7 = new QLineEdit(site);
  Label9 = new QLabel("The installation program will now start copying files.", pages[2]);

  plat::PlaceControls({
      {Panel1, "Panel1", {8, 8, 129, 209}},       {Image1, "Image1", {2, 2, 125, 205}},
      {Notebook1, "Notebook1", {145, 8, 286, 209}}, {Bevel1, "Bevel1", {8, 225, 423, 2}},
      {BackButton, "BackButton", {196, 234, 75, 25}}, {NextButton, "NextButton", {275, 234, 75, 25}},
      {Cancel, "Cancel", {356, 234, 75, 25}},
      {Label1, "Label1", {0, 4, 286, 16}},        {Label2, "Label2", {0, 22, 286, 32}},
      {Edit1, "Edit1", {0, 58, 250, 22}},         {Button1, "Button1", {256, 58, 28, 22}},
      {CheckBox1, "CheckBox1", {0, 98, 286, 20}}, {Label3, "Label3", {0, 130, 286, 16}},
      {Edit2, "Edit2", {0, 150, 250, 22}},        {Button2, "Button2", {256, 150, 28, 22}},
      {Label4, "Label4", {0, 4, 286, 16}},        {Edit3, "Edit3", {0, 21, 286, 22}},
      {Label5, "Label5", {0, 44, 286, 16}},       {Edit4, "Edit4", {0, 61, 286, 22}},
      {Label6, "Label6", {0, 84, 286, 16}},       {Edit5, "Edit5", {0, 101, 286, 22}},
      {Label7, "Label7", {0, 124, 286, 16}},      {Edit6, "Edit6", {0, 141, 286, 22}},
      {Label8, "Label8", {0, 164, 286, 16}},      {Edit7, "Edit7", {0, 181, 286, 22}},
      {Label9, "Label9", {0, 4, 286, 40}},
  });
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Image1->setScaledContents(true);
  // This has to follow PlaceControls, since the picture is drawn at the size Image1 has at this
  // moment.
  Image1->setPixmap(WizardPicture(Image1->size()));
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Label2->setWordWrap(true);
  Label9->setWordWrap(true);
  Label3->setBuddy(Edit2);
  for (QLineEdit* field : {Edit1, Edit2}) field->setValidator(new UpperCaseInput(field));
  const std::array<QLabel*, 5> registerLabels = {Label4, Label5, Label6, Label7, Label8};
  // Both lists run in the order of the Register page, so Label4 is paired with Edit3 and Label8
  // with Edit7.
  for (std::size_t i = 0; i < registerLabels.size(); ++i) registerLabels[i]->setBuddy(RegisterFields()[i]);
  BackButton->setEnabled(false);
  NextButton->setEnabled(false);
  NextButton->setDefault(true);

  connect(NextButton, &QPushButton::clicked, this, &TStepForm::NextButtonClick);
  connect(BackButton, &QPushButton::clicked, this, &TStepForm::BackButtonClick);
  connect(Cancel, &QPushButton::clicked, this, &TStepForm::CancelClick);
  connect(Button1, &QPushButton::clicked, this, &TStepForm::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TStepForm::Button2Click);
  connect(CheckBox1, &QCheckBox::clicked, this, &TStepForm::CheckBox1Click);
  // Centring again would lose the drop that FormActivate made, so it is added once more after
  // moved_ is set: a centred top of 200 becomes 230.
  plat::KeepPlaced(*this, [this] {
    plat::CenterOnScreen(*this);
    if (moved_) move(x(), y() + kActivationDrop);
  });
  FormCreate();
}

// Each new form starts from the default answers and drops those of an earlier wizard. The
// constructor calls it last, as the page stack must exist.
void TStepForm::FormCreate() {
  ResetWizardState();
  page_ = Page::kDirectory;
  Notebook1->setCurrentIndex(0);
}

// Runs when the dialog appears and again from GoTo, as changing the page gives the dialog itself
// no show event.
void TStepForm::FormShow() {
  // Takes back the "&Finish" caption when Back leaves the last page.
  NextButton->setText("&Next >>>");
  switch (page_) {
    case Page::kDirectory:
      NextButton->setEnabled(true);
      BackButton->setEnabled(false);
      Edit1->setText(plat::QtTextOfAnsi(Step1Rec.TargetDir));
      Edit2->setText(plat::QtTextOfAnsi(Step1Rec.OldDir));
      CheckBox1->setChecked(Step1Rec.Upgrade);
      // setChecked() does not emit clicked, so the controls of the old directory are enabled or
      // disabled by calling the handler here.
      CheckBox1Click();
      Edit1->setFocus();
      break;
    case Page::kRegister:
      for (std::size_t i = 0; i < SiteContact.size(); ++i)
        RegisterFields()[i]->setText(plat::QtTextOfAnsi(SiteContact[i]));
      Edit3->setFocus();
      break;
    case Page::kFinished:
      NextButton->setText("&Finish");
      NextButton->setFocus();
      break;
  }
}

void TStepForm::FormActivate() {
  // Clear of the main window's title, once: later activations (after the
  // picker or a message box) would walk the wizard down the screen.
  if (moved_) return;
  moved_ = true;
  move(x(), y() + kActivationDrop);
}

// Stores the page's answers as well as checking them. Only the Directory page can refuse; the
// caller then stays on the page.
bool TStepForm::ValidatePage() {
  switch (page_) {
    case Page::kDirectory:
      return ValidateDirectoryPage({FieldText(*Edit1), CheckBox1->isChecked(), FieldText(*Edit2)});
    case Page::kRegister: {
      std::array<ShortString, kSiteContactFields> fields;
      for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = FieldText(*RegisterFields()[i]);
      // A longer entry is cut as it is stored: one of 120 characters shows its first 100 when the
      // page is loaded again.
      StoreSiteContact(fields);
      return true;
    }
    case Page::kFinished:
      break;
  }
  return true;
}

void TStepForm::GoTo(Page page) {
  // page_ must be set before FormShow, which chooses by it what to load and which buttons to
  // change.
  page_ = page;
  Notebook1->setCurrentIndex(static_cast<int>(page));
  FormShow();
}

void TStepForm::NextButtonClick() {
  if (page_ == Page::kFinished) {
    done(plat::kModalOk);
    return;
  }
  if (!ValidatePage()) return;
  // ValidatePage has just stored the target directory that this check reads, so the two cannot
  // change places.
  if (page_ == Page::kDirectory && !CheckTargetDrive()) return;
  // A new installation goes from Directory to Register to Finished, an update straight from
  // Directory to Finished; BackButtonClick mirrors this with the same flag.
  const Page next = page_ == Page::kDirectory && !UpdateOnly ? Page::kRegister : Page::kFinished;
  BackButton->setEnabled(true);
  GoTo(next);
}

void TStepForm::BackButtonClick() {
  if (!ValidatePage()) return;
  const Page previous = page_ == Page::kFinished && !UpdateOnly ? Page::kRegister : Page::kDirectory;
  NextButton->setEnabled(true);
  GoTo(previous);
}

void TStepForm::PickDirectory(const char* title, QLineEdit& field, bool qel3Suffix) {
  ShortString start = FieldText(field);
  ShortString tail;
  if (start.size() < 3) start = "C:\\";
  // The probe names a file inside the directory: "path not found", unlike "file not found", means
  // that the directory itself is missing. SplitPath then shortens the start directory, one time
  // only.
  if (ProbeFile(start + "\\KZX.$$$", false, false) == plat::kPathNotFound) SplitPath(start, 1, tail);
  DirDialog1->Title = title;
  DirDialog1->Directory = start;
  // A cancelled picker leaves the field as it was.
  if (!DirDialog1->Execute()) return;
  ShortString chosen = DirDialog1->Directory;
  // Trailing backslashes go first so that the suffix adds exactly one: "C:\" becomes "C:\QEL3" and
  // "C:\APPS" becomes "C:\APPS\QEL3", while "C:\QEL3" stays.
  SplitPath(chosen, 0, tail);
  if (qel3Suffix && !chosen.ends_with("QEL3")) chosen += "\\QEL3";
  field.setText(plat::QtTextOfAnsi(chosen));
}

void TStepForm::Button1Click() { PickDirectory("Select QEL 3.1 Directory", *Edit1, true); }

void TStepForm::Button2Click() { PickDirectory("Select QEL22 Directory", *Edit2, false); }

void TStepForm::CheckBox1Click() {
  if (page_ != Page::kDirectory) return;
  for (QWidget* control : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Button2)})
    control->setEnabled(CheckBox1->isChecked());
}

void TStepForm::CancelClick() { close(); }

void TStepForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TStepForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The event arrives when the window loses activation too; isActiveWindow() picks out the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TStepForm::closeEvent(QCloseEvent* event) {
  // After Finish the result already stands, so a close event that still arrives passes without the
  // question.
  if (result() == plat::kModalOk) return;
  if (plat::ShowMessageBox("Cancel Installation?", "QEL Installation", plat::MB_YESNO | plat::MB_ICONQUESTION) !=
      plat::IDYES) {
    event->ignore();
    return;
  }
  // QDialog::closeEvent is not called here: it would call reject(), which leads through
  // CancelClick back to this question.
  done(plat::kModalCancel);
}

// Escape is the Cancel button's key.
void TStepForm::reject() { CancelClick(); }
