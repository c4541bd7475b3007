# kova-check: reads a campaign with the game's own readers and lists what is wrong with it.
# It needs the map reader; until src/level has it the checker is left out of the build.
if(EXISTS ${CMAKE_SOURCE_DIR}/src/level/dmf.h)
  add_executable(kova-check
    ${CMAKE_CURRENT_LIST_DIR}/check/kovacheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/check/kovacheckmap.cpp)
  target_include_directories(kova-check PRIVATE ${CMAKE_CURRENT_LIST_DIR}/check)
  target_link_libraries(kova-check PRIVATE kova)
else()
  message(STATUS "kova-check is not built: the map reader (src/level/dmf.h) is missing")
endif()
