# Needs the S-63 medium builder of testing/ (built with the tests).
if(TARGET orveld_s63media OR ORVELD_BUILD_TESTS)
  orveld_benchmark(mediaimport SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MediaImportBench.cpp
                   DEPS orveld_S63Loader orveld_s63media orveld_s63fixtures PkgConfig::MINIZIP OpenSSL::Crypto ZLIB::ZLIB)
  if(TARGET bench_mediaimport)
    target_compile_definitions(bench_mediaimport PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
  endif()
endif()
