orveld_fuzzer(weatherrequest SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/WeatherRequestFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/weatherrequest DEPS orveld_weatherdownload)
