kova_add_fuzzer(fuzz_fonttga fuzz_fonttga.cpp)
kova_add_fuzzer(fuzz_fonttext fuzz_fonttext.cpp)
