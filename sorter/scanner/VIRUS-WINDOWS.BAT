@REM The QEL sorters' virus scanner with ClamAV for Windows (clamscan.exe on the
@REM PATH): VIRUS.BAT in the installation directory. %1 is the copy of one
@REM attachment (VIRUSCAN\name), %2 the flag file of its scan. clamscan removes
@REM an infected copy, and the sorter then takes that attachment out of its message.
clamscan --no-summary --infected --remove=yes %1
@REM The scan is over: the Windows build waits for the flag file to go. The DOS
@REM build makes no flag file, so DEL says that it is not found.
DEL %2
