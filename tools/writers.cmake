# kova_writers: the file writers (TGA, WAV, ProTracker, MS3D) that the campaign generator and
# the test fixtures share. They know the formats only, nothing of the game.
add_library(kova_writers STATIC
  ${CMAKE_CURRENT_LIST_DIR}/writers/ms3dwriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/writers/soundwriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/writers/tgawriter.cpp)
target_include_directories(kova_writers PUBLIC ${CMAKE_CURRENT_LIST_DIR}/writers)
