// The operations of the INI engine that change a file, each a copying rule
// for the rewrite cycle.
#include <string>
#include <string_view>

#include "common/canonical.h"
#include "common/file_probe.h"
#include "common/gemevar.h"
#include "common/ini_file.h"
#include "common/ini_lines.h"
#include "common/ini_rewrite.h"
#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/message_box.h"
#include "platform/text_file.h"

namespace {

// A line that an operation creates, from the parts as the caller gave them.
std::string KeyLine(const ShortString& key, const ShortString& value) { return key.str() + "=" + value.str(); }

// The line with everything after its first "=" replaced by value; the key and
// any blanks before "=" stay as written. A key line without "=" gets one.
std::string WithValue(const std::string& raw, const ShortString& value) {
  const std::size_t equals = raw.find('=');
  return (equals == std::string::npos ? raw + "=" : raw.substr(0, equals + 1)) + value.str();
}

// Writes lines and remembers whether the last one was empty. A line copied
// as it stands joins the run of such lines before it when it follows them in
// the file read, and a run goes out in one piece: before any other line,
// before the file read is filled again, and at the end.
class LineWriter {
 public:
  LineWriter(IniLines& in, plat::TextFile& out) : in_(in), out_(&out) {
    in_.SetBeforeRefill([this] { WriteRun(); });
  }
  ~LineWriter() { in_.SetBeforeRefill({}); }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void Write(std::string_view line, bool empty) {
    WriteRun();
    out_->WriteLine(line);
    Wrote(empty);
  }
  void WriteEmpty() { Write("", true); }
  // The line just read, as it stands.
  void Copy(const IniLines& in, bool empty) {
    const std::string_view line = in.rawView();
    if (!in.InPlaceWithCrLf()) return Write(line, empty);
    if (line.data() != runEnd_) WriteRun();
    if (runBegin_ == nullptr) runBegin_ = line.data();
    runEnd_ = line.data() + line.size() + 2;
    Wrote(empty);
  }
  void Finish() { WriteRun(); }
  // True when nothing was written yet, or the last line was empty.
  bool AtEmptyLine() const { return !wroteAny_ || lastEmpty_; }

 private:
  void Wrote(bool empty) {
    wroteAny_ = true;
    lastEmpty_ = empty;
  }
  void WriteRun() {
    if (runBegin_ != nullptr) out_->Write(std::string_view(runBegin_, static_cast<std::size_t>(runEnd_ - runBegin_)));
    runBegin_ = runEnd_ = nullptr;
  }

  IniLines& in_;
  plat::TextFile* out_;
  const char* runBegin_ = nullptr;  // the run of lines copied as they stand, in the file read
  const char* runEnd_ = nullptr;
  bool wroteAny_ = false;
  bool lastEmpty_ = false;
};

// The copying rule of WriteIniString. Outside the section being changed,
// runs of equal lines (in canonical form) shrink to one, which also drops
// repeated empty lines and those at the top of the file, and an empty line
// is put before every header that follows a non-empty line.
void CopySettingKey(IniLines& in, plat::TextFile& out, const ShortString& section, const ShortString& key,
                    const ShortString& value) {
  enum class Stage { kLooking, kInSection, kSet };
  const SectionHeader header(section);
  const ShortString canonicalKey = Normalized(key);
  LineWriter writer(in, out);
  Stage stage = Stage::kLooking;
  // At the start the line before counts as an empty one, so that empty lines
  // at the top of the file are dropped.
  bool previousEmpty = true;
  while (in.Next()) {
    const bool empty = in.IsEmpty();
    if (stage == Stage::kInSection) {
      if (in.KeyIs(canonicalKey)) {
        writer.Write(WithValue(in.raw(), value), false);
        stage = Stage::kSet;
      } else if (empty || in.IsHeader()) {
        // The section ends here: the key goes after its last line.
        writer.Write(KeyLine(key, value), false);
        if (!empty) writer.WriteEmpty();
        writer.Copy(in, empty);
        stage = Stage::kSet;
      } else {
        writer.Copy(in, false);
      }
    } else if (stage == Stage::kLooking && header.Opens(in)) {
      writer.Copy(in, empty);
      stage = Stage::kInSection;
    } else if (!in.SameCanonicalAsPrevious()) {
      if (in.IsHeader() && !previousEmpty) writer.WriteEmpty();
      writer.Copy(in, empty);
    }
    previousEmpty = empty;
  }
  if (stage == Stage::kInSection) writer.Write(KeyLine(key, value), false);
  if (stage == Stage::kLooking) {
    if (!writer.AtEmptyLine()) writer.WriteEmpty();
    writer.Write(std::string("[").append(section.view()).append("]"), false);
    writer.Write(KeyLine(key, value), false);
  }
  writer.Finish();
}

// The copying rule of AppendIniKey; false when the section is not there.
bool CopyAppendingKey(IniLines& in, plat::TextFile& out, const ShortString& section, const std::string& keyLine) {
  const SectionHeader header(section);
  bool found = false;
  bool inSection = false;
  while (in.Next()) {
    const std::string& raw = in.raw();
    if (inSection && (raw.starts_with('[') || raw.empty())) {
      out.WriteLine(keyLine);
      inSection = false;
    }
    out.WriteLine(raw);
    if (!inSection && header.Opens(in)) inSection = found = true;
  }
  if (inSection) {
    out.WriteLine(keyLine);
    out.WriteLine("");
  }
  return found;
}

// The copying rule of DeleteIniKey: empty lines do not end the section, and
// the header that ends it is written without being examined again.
void CopyDroppingKey(IniLines& in, plat::TextFile& out, const ShortString& section, const ShortString& key) {
  const SectionHeader header(section);
  const ShortString canonicalKey = Normalized(key);
  bool inSection = false;
  while (in.Next()) {
    const ShortString& line = in.canonical();
    if (!inSection) {
      out.WriteLine(in.raw());
      inSection = header.Opens(in);
    } else if (IsSectionHeader(line)) {
      out.WriteLine(in.raw());
      inSection = false;
    } else if (!line.starts_with(canonicalKey)) {
      out.WriteLine(in.raw());
    }
  }
}

// The copying rule of DeleteIniSection: a matching header starts dropping
// lines; another header or an empty line stops it and is kept.
void CopyDroppingSection(IniLines& in, plat::TextFile& out, const ShortString& section) {
  const SectionHeader header(section);
  const ShortString name = Normalized(section);
  const std::size_t star = name.find('*');
  const ShortString prefix = "[" + name.substr(0, star);
  bool dropping = false;
  while (in.Next()) {
    const ShortString& line = in.canonical();
    const bool matches =
        star == ShortString::npos ? header.Opens(in) : IsSectionHeader(line) && line.starts_with(prefix);
    if (matches) {
      dropping = true;
    } else if (!dropping || line.empty() || IsSectionHeader(line)) {
      dropping = false;
      out.WriteLine(in.raw());
    }
  }
}

// True when the file can be opened; the probe's box tells the user otherwise.
bool ProbedWithMessages(const ShortString& path) { return ProbeFile(path, true, false) == 0; }

}  // namespace

void WriteIniString(const ShortString& section, const ShortString& key, const ShortString& value,
                    const ShortString& fileName) {
  const ShortString path = IniFileName(fileName);
  const int probe = ProbeFile(path, false, false);
  if (probe == plat::kAccessDenied) {
    const ShortString text = "\"File access denied!\r\nCan not open " + IniName;
    ShowMessageBox(text.substr(0, 46), "I/O Error #5", plat::MB_OK | plat::MB_ICONHAND);
    return;
  }
  if (probe > plat::kFileNotFound) {
    ProbeFile(path, true, false);  // its box tells what is wrong
    return;
  }
  if (probe != 0) {
    // Another program that writes the file may have made it since the probe;
    // then its content stays and this change goes into it. That program may
    // also have opened the file this one has just made before this one took
    // its sharing marks: the create is then denied, and the rewrite waits
    // for the other program as for any writer.
    plat::DosFile created;
    const int e = plat::Win32().CreateNew(path, plat::OpenMode(plat::Access::kReadWrite, plat::Sharing::kCompatibility),
                                          created);
    const bool madeByAnother = e == plat::kFileExists || (e == plat::kAccessDenied && plat::Win32().Exists(path));
    if (!madeByAnother) plat::CheckIo(e, "Rewrite(" + path.str() + ")");
    plat::CheckIo(created.IsOpen() ? created.Close() : plat::kOk, "Close(" + path.str() + ")");
  }
  RewriteIniFile(path, [&](IniLines& in, plat::TextFile& out) { CopySettingKey(in, out, section, key, value); });
}

void AppendIniKey(const ShortString& section, const ShortString& key, const ShortString& value,
                  const ShortString& fileName) {
  const ShortString path = IniFileName(fileName);
  if (!ProbedWithMessages(path)) return;
  bool found = false;
  RewriteIniFile(path, [&](IniLines& in, plat::TextFile& out) {
    found = CopyAppendingKey(in, out, section, KeyLine(key, value));
  });
  if (!found) WriteIniString(section, key, value, fileName);
}

void DeleteIniKey(const ShortString& section, const ShortString& key, const ShortString& fileName) {
  const ShortString path = IniFileName(fileName);
  if (!ProbedWithMessages(path)) return;
  RewriteIniFile(path, [&](IniLines& in, plat::TextFile& out) { CopyDroppingKey(in, out, section, key); });
}

void DeleteIniSection(const ShortString& section, const ShortString& fileName) {
  const ShortString path = IniFileName(fileName);
  if (!ProbedWithMessages(path)) return;
  RewriteIniFile(path, [&](IniLines& in, plat::TextFile& out) { CopyDroppingSection(in, out, section); });
}
