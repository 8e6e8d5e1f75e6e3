if(ORVELD_BUILD_BENCH)
  find_package(LibXml2 REQUIRED)
  orveld_benchmark(weatherdownload SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WeatherDownloadBench.cpp
                   DEPS orveld_weatherdownload LibXml2::LibXml2)
endif()
