// The file services of the Windows build where they are the host's own:
// names found in any case, find with the layer's wildcard rules over
// FindFirstFileW, the attributes of the file system, time stamps, and a
// fault injected through the host-call table.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_time.h"
#include "platform/file_services.h"
#include "platform/host_calls_win32.h"
#include "platform/io_error.h"
#include "platform/text_file.h"
#include "tests/support/dos_tree.h"

using testing_support::DosTree;

namespace {

// Any code but kOk ends the loop, so a search that fails and one that matches nothing both come
// back as an empty list.
std::vector<std::string> Found(const char* pattern, std::uint8_t mask = plat::kAttrNormal) {
  std::vector<std::string> names;
  plat::FindState search;
  for (int e = plat::Dos().FindFirst(ShortString(pattern), mask, search); e == plat::kOk; e = plat::Dos().FindNext(search))
    names.push_back(search.found.name.str());
  return names;
}

}  // namespace

TEST(Win32Files, NamesAreFoundInAnyCaseAndCreatedAsSpelled) {
  DosTree tree;
  tree.Write("Gates/Files/Msg1.Msg", "hello");
  plat::DosFile file;
  // The file was written as Msg1.Msg below Gates\Files; the open must get to it through upper-case
  // names.
  ASSERT_EQ(plat::Dos().Open("C:\\GATES\\FILES\\MSG1.MSG", {plat::Access::kRead, plat::Sharing::kDenyNone}, file),
            plat::kOk);
  file.Close();
  ShortString full;
  // The dot is dropped, "files\.." cancels out, the doubled backslash counts once, and the names
  // left take the spelling stored on disk.
  ASSERT_EQ(plat::Dos().FullPath("c:\\gates\\.\\files\\..\\FILES\\\\msg1.msg", full), plat::kOk);
  EXPECT_EQ(full.str(), "C:\\Gates\\Files\\Msg1.Msg");
  // The two codes tell apart what is missing: here GATES exists and the file does not, below the
  // directory itself is absent.
  EXPECT_EQ(plat::Dos().Open("C:\\GATES\\NONE.MSG", {plat::Access::kRead, plat::Sharing::kDenyNone}, file),
            plat::kFileNotFound);
  EXPECT_EQ(plat::Dos().Open("C:\\NODIR\\NONE.MSG", {plat::Access::kRead, plat::Sharing::kDenyNone}, file),
            plat::kPathNotFound);
  ASSERT_EQ(plat::Dos().Create("C:\\GATES\\New.Idx", {plat::Access::kReadWrite, plat::Sharing::kDenyAll}, file),
            plat::kOk);
  file.Close();
  // The upper-case pattern matches, yet the name comes back in the mixed case it was created with.
  EXPECT_EQ(Found("C:\\GATES\\*.IDX"), std::vector<std::string>{"New.Idx"});
}

TEST(Win32Files, FindMatchesWholeNamesByTheLayersRules) {
  DosTree tree;
  for (const char* name : {"M0000001.MSG", "M0000002.MSGX", "LONGMESSAGENAME.MSG", "A.TXT", "AB.TXT"})
    tree.Write(std::string("F/") + name, "x");
  tree.Write("F/SUB/X.MSG", "x");
  // The two are M0000001.MSG and LONGMESSAGENAME.MSG; X.MSG lies in SUB, which the search does not
  // enter.
  EXPECT_EQ(Found("C:\\F\\*.MSG").size(), 2U);  // not M0000002.MSGX, whatever its short name
  // A question mark also matches no character at all, so A.TXT is found beside AB.TXT.
  EXPECT_EQ(Found("C:\\F\\A?.TXT").size(), 2U);
  EXPECT_EQ(Found("C:\\F\\*.*").size(), 5U);
  // The directory bit adds to the plain files instead of selecting directories alone: 5 files and
  // 3 directories make 8.
  EXPECT_EQ(Found("C:\\F\\*.*", plat::kAttrDirectory).size(), 8U);  // ".", ".." and SUB too
  EXPECT_TRUE(Found("C:\\F\\*.BAK").empty());
}

TEST(Win32Files, AttributesAreTheFileSystemsAndReadOnlyIsKept) {
  DosTree tree;
  tree.Write("A.DAT", "x");
  std::uint8_t attributes = 0;
  ASSERT_EQ(plat::Dos().SetAttributes("C:\\A.DAT", plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrSystem), plat::kOk);
  ASSERT_EQ(plat::Dos().GetAttributes("C:\\A.DAT", attributes), plat::kOk);
  // Wine gives every file the archive bit, whatever was set.
  EXPECT_EQ(attributes & ~plat::kAttrArchive, plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrSystem);
  plat::DosFile file;
  // Read-only must refuse both a write open and a delete, each with the same code.
  EXPECT_EQ(plat::Dos().Open("C:\\A.DAT", {plat::Access::kWrite, plat::Sharing::kDenyNone}, file), plat::kAccessDenied);
  EXPECT_EQ(plat::Dos().Delete("C:\\A.DAT"), plat::kAccessDenied);
  EXPECT_EQ(Found("C:\\*.DAT").size(), 0U);  // hidden and system
  EXPECT_EQ(Found("C:\\*.DAT", plat::kAttrHidden | plat::kAttrSystem).size(), 1U);
  // Takes read-only off again, without which the delete at the end would be refused as the one
  // above was.
  ASSERT_EQ(plat::Dos().SetAttributes("C:\\A.DAT", plat::kAttrArchive), plat::kOk);
  ASSERT_EQ(plat::Dos().GetAttributes("C:\\A.DAT", attributes), plat::kOk);
  EXPECT_EQ(attributes, plat::kAttrArchive);
  EXPECT_EQ(plat::Dos().Delete("C:\\A.DAT"), plat::kOk);
}

// At namespace scope because the replacement host call is a plain function pointer, whose lambda
// can capture nothing.
int g_attributeCalls = 0;

// Every change of attributes from one set to another, and one whose last step
// the host refuses: the file keeps all its old attributes or gets all the new.
TEST(Win32Files, EveryChangeOfAttributesIsMadeWholeOrNotAtAll) {
  DosTree tree;
  tree.Write("B.DAT", "x");
  // Five sets give 25 pairs, a set to itself among them. None holds the archive bit, which the
  // comparison masks out.
  const std::uint8_t settable[] = {0, plat::kAttrReadOnly, plat::kAttrHidden | plat::kAttrSystem,
                                   plat::kAttrReadOnly | plat::kAttrHidden, plat::kAttrReadOnly | plat::kAttrSystem};
  std::uint8_t attributes = 0;
  for (std::uint8_t from : settable)
    for (std::uint8_t to : settable) {
      ASSERT_EQ(plat::Dos().SetAttributes("C:\\B.DAT", from), plat::kOk);
      ASSERT_EQ(plat::Dos().SetAttributes("C:\\B.DAT", to), plat::kOk);
      ASSERT_EQ(plat::Dos().GetAttributes("C:\\B.DAT", attributes), plat::kOk);
      EXPECT_EQ(attributes & ~plat::kAttrArchive, to) << int(from) << " to " << int(to);
    }
  ASSERT_EQ(plat::Dos().SetAttributes("C:\\B.DAT", plat::kAttrHidden), plat::kOk);
  {
    // The first step goes through, the second is refused.
    g_attributeCalls = 0;
    // The replacement lives only to the end of this block, so the attributes are read back after
    // it is gone.
    const plat::ScopedHostCall refused(&plat::HostCalls::SetFileAttributesW, +[](LPCWSTR path, DWORD bits) -> BOOL {
      // Only call 2 fails; later calls reach the real host, so the layer is able to undo its first
      // step. Hidden must then be back, with neither read-only nor system left behind.
      if (++g_attributeCalls == 2) return SetLastError(ERROR_ACCESS_DENIED), FALSE;
      return plat::RealHost().SetFileAttributesW(path, bits);
    });
    EXPECT_EQ(plat::Dos().SetAttributes("C:\\B.DAT", plat::kAttrReadOnly | plat::kAttrSystem), plat::kAccessDenied);
  }
  ASSERT_EQ(plat::Dos().GetAttributes("C:\\B.DAT", attributes), plat::kOk);
  EXPECT_EQ(attributes & ~plat::kAttrArchive, plat::kAttrHidden);
}

TEST(Win32Files, ATimeStampSetOnAnOpenFileHoldsPastItsClose) {
  DosTree tree;
  plat::DosFile file;
  ASSERT_EQ(plat::Dos().Create("C:\\T.DAT", {plat::Access::kReadWrite, plat::Sharing::kDenyNone}, file), plat::kOk);
  // DOS time counts seconds in twos, so an even 30 survives the packing unchanged.
  const std::uint32_t stamp = plat::PackDosTime({2004, 7, 15, 13, 45, 30});
  // The stamp is set before the write on purpose: a write normally moves a file's last-write time,
  // and neither it nor the close may replace the stamp.
  ASSERT_EQ(file.SetTime(stamp), plat::kOk);
  std::size_t put = 0;
  ASSERT_EQ(file.Write("abc", 3, put), plat::kOk);
  ASSERT_EQ(file.Close(), plat::kOk);
  ASSERT_EQ(plat::Dos().Open("C:\\T.DAT", {plat::Access::kRead, plat::Sharing::kDenyNone}, file), plat::kOk);
  std::uint32_t got = 0;
  ASSERT_EQ(file.GetTime(got), plat::kOk);
  EXPECT_EQ(got, stamp);
}

TEST(Win32Files, AFullDiskInjectedThroughTheHostCallsIsTheWriteFault) {
  DosTree tree;
  // Declared before the text file, so it is destroyed after it: anything the text file still
  // writes while being destroyed meets the full disk too.
  plat::ScopedHostCall full(&plat::HostCalls::WriteFile,
                            +[](HANDLE, LPCVOID, DWORD, LPDWORD put, LPOVERLAPPED) -> BOOL {
                              *put = 0;
                              SetLastError(ERROR_DISK_FULL);
                              return FALSE;
                            });
  plat::TextFile text(plat::Dos());
  ASSERT_EQ(text.Rewrite("C:\\OUT.TXT"), plat::kOk);
  // Stands outside the try block: the line has to stay buffered here, for the error is expected
  // from Close, which writes it out.
  text.WriteLine("a line");
  try {
    text.Close();
    FAIL() << "no run-time error";
  } catch (const plat::RuntimeIoError& error) {
    EXPECT_EQ(error.code(), plat::kWriteFault);
  }
}
