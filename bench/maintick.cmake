orveld_benchmark(maintick SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MainTickBench.cpp ${CMAKE_SOURCE_DIR}/testing/PtyPair.cpp
                 DEPS orveld_mainwindow orveld_overlays Qt6::Gui util)
if(TARGET bench_maintick)
  target_compile_definitions(bench_maintick PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
