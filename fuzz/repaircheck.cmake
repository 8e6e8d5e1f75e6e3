orveld_fuzzer(repaircheck SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/RepairCheckFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/repaircheck DEPS orveld_repair orveld_userobjects orveld_isam SQLite::SQLite3)
