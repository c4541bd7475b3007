# kova-check: reads a campaign with the game's own readers and lists what is wrong with it.
add_executable(kova-check
  ${CMAKE_CURRENT_LIST_DIR}/check/kovacheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check/kovacheckmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check/kovacheckmodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check/kovacheckxml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check/kovareport.cpp)
target_include_directories(kova-check PRIVATE ${CMAKE_CURRENT_LIST_DIR}/check)
target_link_libraries(kova-check PRIVATE kova)
