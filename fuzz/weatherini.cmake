orveld_fuzzer(weatherini SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/WeatherIniFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/weatherini DEPS orveld_weather)
