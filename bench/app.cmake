# Frame time of the demo levels (run by hand under an X server).
add_executable(frame_bench frame_bench.cpp)
target_link_libraries(frame_bench PRIVATE kova)
target_compile_definitions(frame_bench PRIVATE KOVA_DATA_DIR="${KOVA_DATA_DIR}")
# One standing scene's frame rate, and pictures for comparing builds (run by hand).
add_executable(scene_bench scene_bench.cpp)
target_link_libraries(scene_bench PRIVATE kova)
target_compile_definitions(scene_bench PRIVATE KOVA_DATA_DIR="${KOVA_DATA_DIR}")
