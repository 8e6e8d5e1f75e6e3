orveld_benchmark(mailbox SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MailboxBench.cpp DEPS ravk orveld_keyboard_mailbox)
