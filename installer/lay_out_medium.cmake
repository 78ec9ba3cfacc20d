# Lays out the distribution medium from a manifest of lines
# "DISK<TAB>NAME<TAB>SOURCE": MEDIUM/DISK1 .. MEDIUM/DISK7, each with its
# label file DISK.n, and SINGLE, the same files in one directory. Copies keep
# their sources' time stamps and execute bits, as the installer keeps them.
#   cmake -DMANIFEST=... -DMEDIUM=... -DSINGLE=... -P lay_out_medium.cmake
file(REMOVE_RECURSE "${MEDIUM}" "${SINGLE}")
foreach(disk RANGE 1 7)
  file(MAKE_DIRECTORY "${MEDIUM}/DISK${disk}")
  file(WRITE "${MEDIUM}/DISK${disk}/DISK.${disk}" "QEL Gateway 3.1 distribution, disk ${disk} of 7\r\n")
endforeach()

file(STRINGS "${MANIFEST}" entries)
foreach(entry IN LISTS entries)
  string(REPLACE "\t" ";" fields "${entry}")
  list(GET fields 0 disk)
  list(GET fields 1 name)
  list(GET fields 2 source)
  get_filename_component(directory "${MEDIUM}/DISK${disk}/${name}" DIRECTORY)
  get_filename_component(sourceName "${source}" NAME)
  # Copied under its own name first, since only a copy keeps the time stamp.
  set(staging "${MEDIUM}/.staging")
  file(MAKE_DIRECTORY "${staging}" "${directory}")
  file(COPY "${source}" DESTINATION "${staging}")
  file(RENAME "${staging}/${sourceName}" "${MEDIUM}/DISK${disk}/${name}")
  file(REMOVE_RECURSE "${staging}")
endforeach()

foreach(disk RANGE 1 7)
  file(COPY "${MEDIUM}/DISK${disk}/" DESTINATION "${SINGLE}")
endforeach()
