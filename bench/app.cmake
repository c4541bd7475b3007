# Frame time of the demo levels (run by hand under an X server).
add_executable(frame_bench frame_bench.cpp)
target_link_libraries(frame_bench PRIVATE kova)
target_compile_definitions(frame_bench PRIVATE KOVA_DATA_DIR="${KOVA_DATA_DIR}")
