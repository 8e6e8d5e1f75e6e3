# The routing result's speed goals, beside libxml2 parsing the same reply.
if(ORVELD_BUILD_BENCH)
  find_package(LibXml2 REQUIRED)
  orveld_benchmark(routing SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RoutingBench.cpp
                   DEPS orveld_routing LibXml2::LibXml2)
endif()
