orveld_benchmark(manualupdates SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ManualUpdatesBench.cpp
                 DEPS orveld_catalogue orveld_chartengine SQLite::SQLite3 Qt6::Widgets)
if(TARGET bench_manualupdates)
  target_compile_definitions(bench_manualupdates PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}"
                             ORVELD_DEFAULT_DATA="${CMAKE_SOURCE_DIR}/data/default")
endif()
