kova_add_fuzzer(fuzz_texture ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_texture.cpp)
