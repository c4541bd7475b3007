kova_add_bench(font_bench font_bench.cpp)
