orveld_fuzzer(weatherconfig SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/WeatherConfigFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/weatherconfig DEPS orveld_weatherdownload)
