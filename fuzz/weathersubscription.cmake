orveld_fuzzer(weathersubscription SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/WeatherSubscriptionFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/weathersubscription DEPS orveld_weatherdownload)
