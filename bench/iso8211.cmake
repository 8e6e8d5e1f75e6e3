orveld_benchmark(iso8211 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/Iso8211Bench.cpp DEPS orveld_S63Loader GDAL::GDAL)
if(TARGET bench_iso8211)
  target_compile_definitions(bench_iso8211 PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
