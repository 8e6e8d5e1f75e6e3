orveld_benchmark(s57importer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/S57ImporterBench.cpp DEPS orveld_S63Loader orveld_chartengine)
if(TARGET bench_s57importer)
  target_compile_definitions(bench_s57importer PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
