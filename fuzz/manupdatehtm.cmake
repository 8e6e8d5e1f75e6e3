orveld_fuzzer(manupdatehtm SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ManUpdateHtmFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/manupdatehtm DEPS orveld_catalogue)
