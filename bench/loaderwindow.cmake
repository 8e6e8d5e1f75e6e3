orveld_benchmark(loaderwindow SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LoaderWindowBench.cpp DEPS orveld_chartloader Qt6::Widgets)
if(TARGET bench_loaderwindow)
  target_compile_definitions(bench_loaderwindow PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
