# Pads a linked executable with zeros to exactly SIZE bytes, so that the package appended behind
# it starts at the fixed offset the readers seek to. Fails when the file is already larger.
# Usage: cmake -DFILE=... -DSIZE=... -P PadToSize.cmake
file(SIZE "${FILE}" have)
if(have GREATER SIZE)
  math(EXPR over "${have} - ${SIZE}")
  message(FATAL_ERROR "${FILE} is ${have} bytes, ${over} more than the fixed package offset ${SIZE}: "
                      "make the program smaller (or move the offset in the readers and the builder).")
endif()
math(EXPR pad "${SIZE} - ${have}")
if(pad GREATER 0)
  execute_process(COMMAND truncate -s ${SIZE} "${FILE}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not pad ${FILE} to ${SIZE} bytes")
  endif()
endif()
message(STATUS "${FILE}: ${have} bytes linked, padded to ${SIZE}")
