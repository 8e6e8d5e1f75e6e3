orveld_fuzzer(mugeometry SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/MuGeometryFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/mugeometry DEPS orveld_catalogue)
