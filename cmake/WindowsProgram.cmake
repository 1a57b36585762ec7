# Link settings shared by the Windows deliverables: a statically linked GUI program (no DLLs
# beyond Windows' own), small, and padded to the exact size its appended package expects.
function(picshow_windows_program target fixed_size)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/ui/SmallRuntime.cpp)
  target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -municode
                      -mwindows -Wl,--gc-sections -s)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DSIZE=${fixed_size}
            -P ${CMAKE_SOURCE_DIR}/cmake/PadToSize.cmake
    VERBATIM)
endfunction()
