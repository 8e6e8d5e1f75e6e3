orveld_fuzzer(inifile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/IniFileFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/inifile DEPS orveld_os)
