orveld_benchmark(manualupdates SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ManualUpdatesBench.cpp DEPS orveld_chartengine SQLite::SQLite3)
if(TARGET bench_manualupdates)
  target_compile_definitions(bench_manualupdates PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
