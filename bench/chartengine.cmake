orveld_benchmark(chartengine SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ChartEngineBench.cpp DEPS orveld_chartengine)
if(TARGET bench_chartengine)
  target_compile_definitions(bench_chartengine PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
  # The libraries are instrumented in a sanitizer build; the benchmark must link the runtimes too.
  if(ORVELD_SANITIZE)
    target_link_options(bench_chartengine PRIVATE -fsanitize=address,undefined)
  endif()
endif()
