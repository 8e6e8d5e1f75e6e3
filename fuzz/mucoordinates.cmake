orveld_fuzzer(mucoordinates SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/MuCoordinatesFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/mucoordinates DEPS orveld_catalogue)
