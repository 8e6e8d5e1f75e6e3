orveld_fuzzer(aiogeometry SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/AioGeometryFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/aiogeometry DEPS orveld_aio)
