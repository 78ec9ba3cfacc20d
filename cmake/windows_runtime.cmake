# The libraries that the Windows build's Qt programs load, beside them: Qt's
# DLLs (the cache of scripts/build-qt-mingw has them stripped), the platform
# plugins in platforms\ (windows for the desktop, offscreen for scripts and
# tests), and the compiler's run time, which Qt's DLLs need (Debian's copies
# carry their debugging sections: they are stripped here, to a twelfth of
# their size). The target qel_windows_runtime puts them beside the programs
# in bin/ and the tests in tests/, so that both run where they are built;
# qel_windows_runtime_lines gives the medium's lines for them.
set(QEL_WINDOWS_RUNTIME ${CMAKE_BINARY_DIR}/runtime)

set(runtime_files)
foreach(library IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                  OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${source}" OR NOT EXISTS "${source}")
    message(FATAL_ERROR "The compiler does not know where its ${library} lies")
  endif()
  add_custom_command(OUTPUT ${QEL_WINDOWS_RUNTIME}/${library}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QEL_WINDOWS_RUNTIME}
    COMMAND ${CMAKE_STRIP} --strip-debug -o ${QEL_WINDOWS_RUNTIME}/${library} ${source}
    DEPENDS ${source}
    COMMENT "Stripping the compiler's ${library}"
    VERBATIM)
  list(APPEND runtime_files ${QEL_WINDOWS_RUNTIME}/${library})
endforeach()
set(QEL_WINDOWS_LIBRARIES ${runtime_files} $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>)
set(QEL_WINDOWS_PLUGINS $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin>)

set(copies)
foreach(directory IN ITEMS ${CMAKE_BINARY_DIR}/bin ${CMAKE_BINARY_DIR}/tests)
  list(APPEND copies
    COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QEL_WINDOWS_LIBRARIES} ${directory}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QEL_WINDOWS_PLUGINS} ${directory}/platforms)
endforeach()
add_custom_target(qel_windows_runtime ALL ${copies}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::Test> ${CMAKE_BINARY_DIR}/tests
  DEPENDS ${runtime_files}
  COMMENT "Putting Qt's and the compiler's DLLs beside the programs and the tests"
  VERBATIM)

# The medium's lines "DISK<TAB>NAME<TAB>SOURCE" for the libraries, on one disk.
function(qel_windows_runtime_lines disk out)
  set(lines)
  foreach(library IN LISTS QEL_WINDOWS_LIBRARIES)
    list(APPEND lines "${disk}\t$<PATH:GET_FILENAME,${library}>\t${library}")
  endforeach()
  foreach(plugin IN LISTS QEL_WINDOWS_PLUGINS)
    list(APPEND lines "${disk}\tPLATFORMS/$<PATH:GET_FILENAME,${plugin}>\t${plugin}")
  endforeach()
  set(${out} ${lines} PARENT_SCOPE)
endfunction()
