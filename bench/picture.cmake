kova_add_bench(picture_bench picture_bench.cpp)
