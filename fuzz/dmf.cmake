kova_add_fuzzer(fuzz_dmf ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_dmf.cpp)
