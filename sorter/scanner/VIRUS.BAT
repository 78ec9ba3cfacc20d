@REM The QEL sorters' virus scanner with ClamAV: VIRUS.BAT in the installation
@REM directory. %1 is the copy of one attachment (VIRUSCAN\name), %2 the flag file
@REM of its scan; each arrives here as one whole argument, whatever characters the
@REM attachment's name holds. clamscan removes an infected copy, and the sorter
@REM then takes that attachment out of its message.
clamscan --no-summary --infected --remove=yes %~h1
@REM The scan is over: the Windows build waits for the flag file to go. The DOS
@REM build makes no flag file, so DEL says that it is not found.
DEL %2
