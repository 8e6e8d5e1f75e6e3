orveld_fuzzer(weatherxml SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/WeatherxmlFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/weatherxml DEPS orveld_xmlbinding)
