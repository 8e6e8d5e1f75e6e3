orveld_fuzzer(weathertext SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/WeatherTextFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/weathertext DEPS orveld_weatherdownload)
