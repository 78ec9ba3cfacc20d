#!/bin/sh
# The QEL Windows sorter's VIRUSCMD= scanner with ClamAV. In QEL3.INI:
#   VIRUSCMD=clamav-viruscmd.sh [further clamscan options, such as -d DATABASE]
# with this file in the installation directory or on PATH. The sorter starts
# it in the installation directory while the copy of one attachment lies in
# VIRUSCAN; clamscan removes an infected copy, and the sorter then takes that
# attachment out of its message.
#
# The sorter takes the scan to be over as soon as it can open VIRUS.RPT. It
# cannot see another program writing that file, so the report is written
# under another name and renamed into place once it is complete; a plain
# "clamscan ... >VIRUS.RPT" would make VIRUS.RPT before clamscan has looked.
set -u
clamscan --no-summary --infected --remove=yes "$@" VIRUSCAN >VIRUSRPT.TMP 2>&1
mv -f VIRUSRPT.TMP VIRUS.RPT
