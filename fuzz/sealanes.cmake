orveld_fuzzer(sealanes SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SeaLanesFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/sealanes DEPS orveld_links orveld_croutes)
