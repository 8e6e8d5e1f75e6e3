if(ORVELD_BUILD_BENCH)
  find_package(LibXml2 REQUIRED)
  orveld_benchmark(xmlbinding SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/XmlBindingBench.cpp
                   DEPS orveld_xmlbinding LibXml2::LibXml2)
endif()
