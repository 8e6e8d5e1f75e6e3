// The C entry points of our keyboard mailbox libraries, as the programs call them.
//
// libravk.so (the keyboard mailbox):
//   RAVKGetStat()            bridge status: 0 none (or its bridge died), 1 running, 2 keyboard answered
//   RAVKPutStat(s)           0, or -1 while another live bridge holds the status
//   RAVKPutSPort(n)          posts a port request (the latest wins); 0, -1 when the mailbox is unusable
//   RAVKGetSPort()           the waiting port request, reported once; 0 when none
//   RAVKPutError(e)          the bridge's port error (0 or -99)
//   RAVKGetString(buffer)    takes one text into a 111-byte buffer; its length, 0 when none
//   RAVKPutString(text)      queues a text for the keyboard; 0, -1 refused (over 110 bytes, a frame
//                            byte STX/ETX/FS, queue full)
//   RAVKPutCmd(c)            queues a key command (cmd << 16 | value); 0, -1 queue full
//   _RAVKGetStat, _RAVKGetCmd, _RAVKPutString, _RAVKPutSPort: the decorated names the chart program
//   and the configuration program look up (_RAVKGetCmd: the next key command, 0 when none).
// libOvkey9x.so (the chart program's window handle):
//   GHnd1()                  the handle the chart program published, 0 when none or it ended
//   _SHnd1(h)                publishes the handle (0 withdraws it)
//   _S4UB(n)                 the chart program's heartbeat, 1..32000, 0 at exit
//
// Thread safety: any thread of any process of this user.
//
// Example (the keyboard bridge links both libraries):
//   if (RAVKGetStat() > 0) return 0;   // a bridge already runs
#pragma once

#include <cstdint>

extern "C" {

std::int32_t RAVKGetStat(void);
std::int32_t RAVKPutStat(std::int32_t status);
std::int32_t RAVKPutSPort(std::int32_t port);
std::int32_t RAVKGetSPort(void);
std::int32_t RAVKPutError(std::int32_t error);
std::int32_t RAVKGetString(char* buffer);
std::int32_t RAVKPutString(const char* text);
std::int32_t RAVKPutCmd(std::int32_t command);
// Decorated names: reachable from C++ under these identifiers.
std::int32_t RAVKGetStatDecorated(void) __asm__("_RAVKGetStat");
std::int32_t RAVKGetCmdDecorated(void) __asm__("_RAVKGetCmd");
std::int32_t RAVKPutStringDecorated(const char* text) __asm__("_RAVKPutString");
std::int32_t RAVKPutSPortDecorated(std::int32_t port) __asm__("_RAVKPutSPort");

std::intptr_t GHnd1(void);
std::int32_t S4UBDecorated(std::int32_t heartbeat) __asm__("_S4UB");
std::int32_t SHnd1Decorated(std::intptr_t windowHandle) __asm__("_SHnd1");

}  // extern "C"
