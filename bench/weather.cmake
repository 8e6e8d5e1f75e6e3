orveld_benchmark(weather SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WeatherBench.cpp DEPS orveld_weather orveld_demodata Eccodes::Eccodes Qt6::Gui)
if(TARGET bench_weather)
  target_compile_definitions(bench_weather PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
