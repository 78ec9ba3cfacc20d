// Test helper: shows the sharing marks that other processes hold on a file,
// as any program reads them: one F_OFD_GETLK a byte, from the byte before
// the marks to the byte after them. Prints one letter a byte on one line:
// R for a shared lock, W for an exclusive one, - for none.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  constexpr off_t kFirst = static_cast<off_t>(0x7FFFFFFFFFFFFF00LL);
  for (off_t byte = kFirst; byte < kFirst + 6; ++byte) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return 1;
    std::putchar(lock.l_type == F_RDLCK ? 'R' : lock.l_type == F_WRLCK ? 'W' : '-');
  }
  std::putchar('\n');
  return 0;
}
