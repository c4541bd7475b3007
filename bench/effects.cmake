# The frame's effects pass: particle streams and billboards drawn additively.
kova_add_bench(effects_bench ${CMAKE_CURRENT_LIST_DIR}/effects_bench.cpp)
