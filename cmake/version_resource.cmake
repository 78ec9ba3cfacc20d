# The version resource of a Windows executable: a VERSIONINFO, compiled by
# windres, made from the very text the program prints for --version and
# carries in its .qel_version section (platform/program_info.h), so that the
# two never differ. The text is a C++ string constant of lines "Key: value";
# each line becomes a value of the resource's string table, and FileVersion
# also gives the resource's numeric file and product version.
#   qel_version_resource(TARGET SOURCE VARIABLE)
# SOURCE holds `VARIABLE[] =` followed by the text's string literals. On
# other hosts it does nothing: the section is the executable's resource there.
function(qel_version_resource target source variable)
  if(NOT WIN32)
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} code)
  string(FIND "${code}" "${variable}[] =" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${source} has no ${variable}[] =")
  endif()
  string(SUBSTRING "${code}" ${start} -1 code)
  string(FIND "${code}" ";" end)
  string(SUBSTRING "${code}" 0 ${end} code)
  # The literals' contents, joined: C++ and resource scripts escape alike.
  string(REGEX MATCHALL "\"([^\"\\\\]|\\\\.)*\"" literals "${code}")
  set(text "")
  foreach(literal IN LISTS literals)
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" literal "${literal}")
    string(APPEND text "${literal}")
  endforeach()
  string(REPLACE "\\n" ";" lines "${text}")
  set(values "")
  set(version "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z]+): (.*)$")
      string(APPEND values "      VALUE \"${CMAKE_MATCH_1}\", \"${CMAKE_MATCH_2}\"\n")
      if(CMAKE_MATCH_1 STREQUAL "FileVersion")
        string(REPLACE "." "," version "${CMAKE_MATCH_2}")
      endif()
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "${source}: ${variable} has a line that is no \"Key: value\": ${line}")
    endif()
  endforeach()
  if(version STREQUAL "")
    message(FATAL_ERROR "${source}: ${variable} has no FileVersion")
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  string(TOUPPER "${name}.EXE" original)
  string(APPEND values "      VALUE \"OriginalFilename\", \"${original}\"\n")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  file(CONFIGURE OUTPUT ${rc} CONTENT [[
#include <winver.h>
1 VERSIONINFO
FILEVERSION @version@
PRODUCTVERSION @version@
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
@values@    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x0409, 1252
  END
END
]] @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
