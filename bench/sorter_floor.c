/* The floor of the sorter's benchmark: a plain C program making only the
 * POSIX calls a sorting pass cannot do without, on a store laid out as the
 * benchmark lays it out (GATES/FILES with M*.MSG and M*.STA, gate
 * directories GATES/G0 ... and QEL3.INI in the installation directory).
 *
 *   sorter_floor INSTALLATION GATES [SHARE COUNT]
 *
 * With SHARE and COUNT it takes only the message files at the places SHARE,
 * SHARE + COUNT, SHARE + 2 COUNT, ... of the listing (counted from 0): COUNT
 * floors over one store divide its messages among them without a look at
 * any other, as no sorter that must find its work can.
 *
 * For each message: the look for earlier index files in every gate
 * directory, the status file opened, locked and looked at again, the pass's
 * mark made and written, the message read, QEL3.INI read again for every
 * recipient, each index entry appended under a lock of its file, the mark
 * deleted. Exits 1 on any failure. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char g_buffer[64 * 1024], g_ini[64 * 1024];

static void Fail(void) { exit(1); }

/* The lock a plain program would take on a file it shares: one OFD lock. */
static void Lock(int fd) {
  struct flock lock;
  memset(&lock, 0, sizeof lock);
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) Fail();
}

static void Pass(const char* root, int gates, const char* base) {
  char path[4096], mark[4096], status[4096];
  struct stat st;
  for (int g = 0; g < gates; ++g) {
    snprintf(path, sizeof path, "%s/GATES/G%d/%sIDX", root, g, base);
    stat(path, &st);
  }
  snprintf(status, sizeof status, "%s/GATES/FILES/%sSTA", root, base);
  const int statusFd = open(status, O_RDWR);
  if (statusFd < 0) Fail();
  Lock(statusFd);
  stat(status, &st); /* still the message's status file */
  short outstanding = 0;
  if (pread(statusFd, &outstanding, 2, 2) != 2) Fail();
  snprintf(mark, sizeof mark, "%s/GATES/FILES/%sPAS", root, base);
  const int markFd = open(mark, O_RDWR | O_CREAT | O_EXCL, 0666);
  const char record[21] = {21, 0, 1, 1};
  if (markFd < 0 || write(markFd, record, sizeof record) != sizeof record) Fail();
  snprintf(path, sizeof path, "%s/GATES/FILES/%sMSG", root, base);
  const int message = open(path, O_RDONLY);
  const ssize_t got = read(message, g_buffer, sizeof g_buffer);
  short lineNo = 0;
  for (ssize_t at = 0; at < got;) {
    ssize_t end = at;
    while (end < got && g_buffer[end] != '\r') ++end;
    const char* line = g_buffer + at;
    const size_t length = (size_t)(end - at);
    at = end + 2;
    ++lineNo;
    if (length >= 3 && strncmp(line, "900", 3) >= 0) break;
    if (length == 0 || line[0] != '2') continue;
    snprintf(path, sizeof path, "%s/QEL3.INI", root);
    const int ini = open(path, O_RDONLY);
    if (ini < 0 || read(ini, g_ini, sizeof g_ini) < 0) Fail();
    close(ini);
    const char* at_sign = memchr(line, '@', length);
    if (at_sign == NULL || at_sign + 2 >= line + length) Fail();
    snprintf(path, sizeof path, "%s/GATES/G%c/%sIDX", root, at_sign[2], base);
    const int index = open(path, O_RDWR | O_CREAT, 0666);
    if (index < 0) Fail();
    Lock(index);
    lseek(index, 0, SEEK_END);
    if (write(index, &lineNo, 2) != 2) Fail();
    close(index);
    if (write(markFd, &lineNo, 2) != 2) Fail();
  }
  close(message);
  if (pread(statusFd, &outstanding, 2, 2) != 2) Fail();
  unlink(mark);
  close(markFd);
  close(statusFd);
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return 2;
  const char* root = argv[1];
  const int gates = atoi(argv[2]);
  const long share = argc == 5 ? atol(argv[3]) : 0, count = argc == 5 ? atol(argv[4]) : 1;
  long place = 0;
  char files[4096];
  snprintf(files, sizeof files, "%s/GATES/FILES", root);
  DIR* dir = opendir(files);
  if (dir == NULL) Fail();
  for (struct dirent* e; (e = readdir(dir)) != NULL;) {
    const size_t length = strlen(e->d_name);
    if (length != 12 || strcmp(e->d_name + 8, ".MSG") != 0 || place++ % count != share) continue;
    char base[10];
    memcpy(base, e->d_name, 9);
    base[9] = '\0';
    Pass(root, gates, base);
  }
  closedir(dir);
  return 0;
}
