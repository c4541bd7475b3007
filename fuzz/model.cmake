# The reader's own sources are compiled into the target too, so libFuzzer sees their
# coverage (the library itself is built without coverage instrumentation).
kova_add_fuzzer(fuzz_model ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_model.cpp
  ${CMAKE_SOURCE_DIR}/src/model/milkshapemodel.cpp
  ${CMAKE_SOURCE_DIR}/src/model/model.cpp
  ${CMAKE_SOURCE_DIR}/src/model/msmatrix.cpp
  ${CMAKE_SOURCE_DIR}/src/model/msvector.cpp
  ${CMAKE_SOURCE_DIR}/src/model/mstimer.cpp)
