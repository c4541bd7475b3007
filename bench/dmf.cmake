kova_add_bench(dmf_bench dmf_bench.cpp)
