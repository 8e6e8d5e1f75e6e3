orveld_fuzzer(remotecommand SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/RemoteCommandFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/remotecommand DEPS orveld_mainwindow)
