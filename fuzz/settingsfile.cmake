orveld_fuzzer(settingsfile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SettingsFileFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/settingsfile DEPS orveld_startup)
