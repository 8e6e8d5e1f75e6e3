orveld_fuzzer(languagefile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/LanguageFileFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/languagefile DEPS orveld_startup)
