# The Irrlicht peer of scene_bench, built only where Debian's libirrlicht-dev is installed.
find_path(IRRLICHT_INCLUDE_DIR irrlicht.h PATH_SUFFIXES irrlicht)
find_library(IRRLICHT_LIBRARY Irrlicht)
if(IRRLICHT_INCLUDE_DIR AND IRRLICHT_LIBRARY)
  add_executable(irr_scene irr_scene.cpp)
  target_include_directories(irr_scene SYSTEM PRIVATE ${IRRLICHT_INCLUDE_DIR})
  target_link_libraries(irr_scene PRIVATE ${IRRLICHT_LIBRARY} OpenGL::GL)
endif()
