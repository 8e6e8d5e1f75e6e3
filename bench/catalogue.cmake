# The chart catalogue's speed goals, beside libxml2's HTML reader and GEOS's rectangle clipping, which are linked
# into this program only.
if(ORVELD_BUILD_BENCH)
  find_package(LibXml2 REQUIRED)
  find_package(GEOS CONFIG REQUIRED)
  orveld_benchmark(catalogue SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CatalogueBench.cpp
                   DEPS orveld_catalogue LibXml2::LibXml2 GEOS::geos_c Qt6::Gui)
endif()
