# The engine program PicShow.scr (Windows builds).
include(${CMAKE_SOURCE_DIR}/cmake/WindowsProgram.cmake)

add_executable(PicShow WIN32
  PicShowMain.cpp
  PicConf.cpp
  PicMain.cpp
  BackBuffer.cpp
  MonitorCovers.cpp
  MonitorShow.cpp
  PicPreview.cpp
  SharedFileSource_win.cpp
  SystemLibrary_win.cpp
  FxImage.cpp
  FrameClock.cpp
  JpegQuantizers_win.cpp
  PicShow.rc
)
set_target_properties(PicShow PROPERTIES OUTPUT_NAME PicShow SUFFIX .scr)
target_link_libraries(PicShow PRIVATE picshow_engine_core picshow_ui winmm advapi32)
if(TARGET picshow_package)
  target_link_libraries(PicShow PRIVATE picshow_package)
endif()
if(TARGET picshow_effects)
  target_link_libraries(PicShow PRIVATE picshow_effects)
endif()
# Must equal the package offset the readers seek to.
picshow_windows_program(PicShow 526336)

# A test probe, never shipped: the preview loop with its host window on a second thread of the
# same process (tests/e2e/fixtures/previewprobe.cpp). picpack appends a package to it like to the
# engine, so it has the engine's size and the engine's version resource.
add_executable(PreviewProbe WIN32
  ${CMAKE_SOURCE_DIR}/tests/e2e/fixtures/previewprobe.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/fixtures/previewprobe.rc
  PicPreview.cpp
  FrameClock.cpp
  SystemLibrary_win.cpp
)
target_include_directories(PreviewProbe PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e/fixtures)
target_link_libraries(PreviewProbe PRIVATE picshow_engine_core picshow_ui picshow_package winmm)
picshow_windows_program(PreviewProbe 526336)

# Benchmark of bringing a photo to the screen size, before and after scaled decoding (run under
# Wine by scripts/bench.sh); not part of the deliverables.
add_executable(picture_bench PictureBench_win.cpp)
target_link_options(picture_bench PRIVATE -static -municode)
target_link_libraries(picture_bench PRIVATE picshow_package gdi32)
