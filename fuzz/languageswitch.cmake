orveld_fuzzer(languageswitch SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/LanguageSwitchFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/languageswitch DEPS orveld_mainwindow)
