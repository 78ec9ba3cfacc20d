// faketime keeps the clock its programs share in /dev/shm, named by its own
// process id (sem.faketime_sem_PID, faketime_shm_PID), and leaves both there
// when it is killed, as the tests' kills and time limits do. A later faketime
// that gets the same process id then refuses to start ("sem_open: File
// exists"). The tests start faketime only after this has removed what ended
// processes left.
#pragma once

namespace testing_support {

void RemoveFaketimeLeftovers();

}  // namespace testing_support
