orveld_fuzzer(skinarchive SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SkinArchiveFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/skinarchive DEPS orveld_presentation)
