kova_add_bench(model_bench ${CMAKE_CURRENT_SOURCE_DIR}/model_bench.cpp)
