orveld_benchmark(weatherwindow SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WeatherWindowBench.cpp DEPS orveld_weather Qt6::Widgets)
if(TARGET bench_weatherwindow)
  target_compile_definitions(bench_weatherwindow PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
