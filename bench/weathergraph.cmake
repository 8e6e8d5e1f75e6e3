orveld_benchmark(weathergraph SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WeatherGraphBench.cpp DEPS orveld_weather Qt6::Widgets Qt6::Charts)
if(TARGET bench_weathergraph)
  target_compile_definitions(bench_weathergraph PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
