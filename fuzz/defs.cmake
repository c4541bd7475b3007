kova_add_fuzzer(fuzz_defs fuzz_defs.cpp)
