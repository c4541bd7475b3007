kova_add_bench(physics_bench ${CMAKE_CURRENT_LIST_DIR}/physics_bench.cpp)
