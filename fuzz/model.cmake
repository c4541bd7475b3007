kova_add_fuzzer(fuzz_model ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_model.cpp)
