orveld_fuzzer(chartsettings SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ChartSettingsFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/chartsettings DEPS orveld_presentation orveld_os)
