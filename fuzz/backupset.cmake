orveld_fuzzer(backupset SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/BackupSetFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/backupset DEPS orveld_userobjects)
