/* QELPROBE.EXE: a Windows stand-in for a gateway module, to see that the
 * installation's Windows modules start under Wine as StartDeck starts them.
 * Copied up into the installation directory under a module's name (QEL32.EXE,
 * QEL3CVIM.EXE, ...), it appends to NAME.LOG beside itself what it was given:
 * its module path, its working directory and command line as DOS paths, its
 * parameters one by one, and QEL3.INI of its directory as it reads it there,
 * with its attributes. Then it ends with status 0 (1 when the log cannot be
 * written). A plain Win32 console program: it uses nothing of the system's
 * own code, so that it shows what any Windows program sees. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

/* Parameters as given: the run time expands no wildcards in them. */
int _dowildcard = 0;

static void WriteAttributes(FILE* log, DWORD attributes) {
  static const struct {
    DWORD bit;
    const char* name;
  } kNames[] = {{FILE_ATTRIBUTE_READONLY, " read-only"},
                {FILE_ATTRIBUTE_HIDDEN, " hidden"},
                {FILE_ATTRIBUTE_SYSTEM, " system"},
                {FILE_ATTRIBUTE_ARCHIVE, " archive"}};
  size_t i;
  fputs("Attributes:", log);
  for (i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
    if (attributes & kNames[i].bit) fputs(kNames[i].name, log);
  fputs("\r\n", log);
}

/* The INI file's lines, each behind "| ", as the module reads them. */
static void WriteFileLines(FILE* log, const char* path) {
  char line[1024];
  FILE* in = fopen(path, "rb");
  if (in == NULL) {
    fprintf(log, "Cannot read: %s\r\n", path);
    return;
  }
  fprintf(log, "Read: %s\r\n", path);
  WriteAttributes(log, GetFileAttributesA(path));
  while (fgets(line, sizeof line, in) != NULL) {
    line[strcspn(line, "\r\n")] = '\0';
    fprintf(log, "| %s\r\n", line);
  }
  fclose(in);
}

int main(int argc, char** argv) {
  char module[MAX_PATH], directory[MAX_PATH], logPath[MAX_PATH + 4], iniPath[MAX_PATH + 16];
  char* dot;
  char* slash;
  FILE* log;
  int i;

  GetModuleFileNameA(NULL, module, sizeof module);
  GetCurrentDirectoryA(sizeof directory, directory);
  strcpy(logPath, module);
  dot = strrchr(logPath, '.');
  slash = strrchr(logPath, '\\');
  if (dot != NULL && (slash == NULL || dot > slash)) *dot = '\0';
  strcat(logPath, ".LOG");
  strcpy(iniPath, module);
  slash = strrchr(iniPath, '\\');
  strcpy(slash != NULL ? slash + 1 : iniPath, "QEL3.INI");

  log = fopen(logPath, "ab");
  if (log == NULL) return 1;
  fprintf(log, "Module: %s\r\n", module);
  fprintf(log, "Working directory: %s\r\n", directory);
  fprintf(log, "Command line: %s\r\n", GetCommandLineA());
  fprintf(log, "Parameters: %d\r\n", argc - 1);
  for (i = 1; i < argc; ++i) fprintf(log, "Parameter %d: %s\r\n", i, argv[i]);
  WriteFileLines(log, iniPath);
  fputs("End\r\n", log);
  return fclose(log) == 0 ? 0 : 1;
}
