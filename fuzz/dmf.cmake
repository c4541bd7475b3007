# The reader is compiled into the target itself so that libFuzzer sees its coverage.
kova_add_fuzzer(fuzz_dmf ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_dmf.cpp ${PROJECT_SOURCE_DIR}/src/level/dmf.cpp)
