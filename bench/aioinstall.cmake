# Needs the S-63 medium builder of testing/ (built with the tests).
if(TARGET orveld_s63media OR ORVELD_BUILD_TESTS)
  orveld_benchmark(aioinstall SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AioInstallBench.cpp
                   DEPS orveld_chartloader orveld_davodo orveld_s63media orveld_s63fixtures)
  if(TARGET bench_aioinstall)
    target_compile_definitions(bench_aioinstall PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
  endif()
endif()
