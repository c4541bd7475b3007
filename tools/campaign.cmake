# The demo campaign: kova-makedata writes the whole data tree into ${KOVA_DATA_DIR} at build time.
add_executable(kova-makedata
  ${CMAKE_CURRENT_LIST_DIR}/campaign/common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/campaign/defs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/campaign/fonttex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/campaign/levels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/campaign/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/campaign/maps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/campaign/models.cpp
  ${CMAKE_CURRENT_LIST_DIR}/campaign/png.cpp
  ${CMAKE_CURRENT_LIST_DIR}/campaign/sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/campaign/textures.cpp)
# The enemy-kind table is the game's own: the generator writes what the game will read.
target_link_libraries(kova-makedata PRIVATE Freetype::Freetype kova_gameplay kova_writers kova_cli)

# The stamp stands for the whole tree: rebuilt whenever the generator changes.
# The folder is the build's own: a new generator writes over the last one's output.
set(KOVA_DATA_STAMP ${KOVA_DATA_DIR}/.generated)
add_custom_command(
  OUTPUT ${KOVA_DATA_STAMP} ${KOVA_ICON}
  COMMAND kova-makedata --force --icon ${KOVA_ICON} ${KOVA_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${KOVA_DATA_STAMP}
  DEPENDS kova-makedata
  COMMENT "Generating the demo campaign in ${KOVA_DATA_DIR}"
  VERBATIM)
add_custom_target(campaign-data ALL DEPENDS ${KOVA_DATA_STAMP} ${KOVA_ICON})
