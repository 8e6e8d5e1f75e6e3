# Needs the S-63 fixture generator of testing/ (built with the tests).
if(TARGET orveld_s63fixtures OR ORVELD_BUILD_TESTS)
  orveld_benchmark(s63 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/S63Bench.cpp
                   DEPS orveld_S63Loader orveld_s63fixtures OpenSSL::Crypto ZLIB::ZLIB)
  if(TARGET bench_s63)
    target_compile_definitions(bench_s63 PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
  endif()
endif()
