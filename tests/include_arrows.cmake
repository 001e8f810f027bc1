# Fails when an include points up a floor: platform at the bottom, then
# core, then telnet, tn3270, hostprint and net, then shell, dialogs and
# script.
# Run with -DSRC=<source folder>.
get_filename_component(SRC "${SRC}" ABSOLUTE)
set(upward_of_core "shell|dialogs|script|net|telnet|tn3270|hostprint")
set(upward_of_protocol "shell|dialogs|script")
set(upward_of_platform "core|shell|dialogs|script|net|telnet|tn3270|hostprint")

set(failures "")
function(check folder forbidden)
  file(GLOB_RECURSE files ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${forbidden})/")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${SRC} ${file})
      string(STRIP "${line}" line)
      list(APPEND failures "${name}: ${line}")
    endforeach()
  endforeach()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

check(platform "${upward_of_platform}")
check(core "${upward_of_core}")
foreach(folder telnet tn3270 hostprint net)
  check(${folder} "${upward_of_protocol}")
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes that point up a floor:\n  ${text}")
endif()
message(STATUS "Every include points down a floor or stays on it.")
