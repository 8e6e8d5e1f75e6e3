/* Stand-ins for the optional outside libraries, built in variants by the FAKE_* definitions so that
 * each test can install a library that has some entries and lacks others. Every call is recorded in
 * fake_log, which the tests read through the same library. */
#include <stdio.h>
#include <string.h>

char fake_log[4096];

static void note(const char* fmt, long a, long b) {
    char line[128];
    snprintf(line, sizeof line, fmt, a, b);
    if (strlen(fake_log) + strlen(line) + 1 < sizeof fake_log) strcat(fake_log, line);
}

#ifdef FAKE_OVKEY
int _S4UB(int n) { note("S4UB(%ld)", n, 0); return 0; }
int _SHnd1(long h) { note("SHnd1(%ld)", h, 0); return 0; }
#endif

#ifdef FAKE_OVKEY_HALF
int _S4UB(int n) { note("S4UB(%ld)", n, 0); return 0; }
#endif

#if defined(FAKE_VESLO) || defined(FAKE_VESLO_NO_ACTIVE)
int _TPutLimit(int a, int b, int c, int d, int s) { note("TPutLimit(%ld,%ld)", a, s); return 0; }
int _TPut_Cursor(int x, int y) { note("TPut_Cursor(%ld,%ld)", x, y); return 0; }
int _TPutWPos(int a, int b) { note("TPutWPos(%ld,%ld)", a, b); return 0; }
int _TGetMark(int* a, int* b) { *a = 11; *b = 22; return 1; }
#endif
#ifdef FAKE_VESLO
int _TGetActive(void) { return 2; }
#endif

#ifdef FAKE_ELOG
int _tePutMessage(const char* text) { note("tePutMessage", 0, 0); strncat(fake_log, text, 64); return 0; }
#endif

#if defined(FAKE_RAVK_NO_CAMERA) || defined(FAKE_RAVK_NO_LAMP)
int _RAVKGetStat(void) { return 2; }
int _RAVKGetCmd(void) { return (7 << 16) | 3; }
int _RAVNGetStat(void) { return 17; }
int _RAVNGetError(void) { return 5; }
int _RAVBGetKB(void) { return 0x41; }
int _RAVBPutLedCmd(int mask) { note("RAVBPutLedCmd(%ld)", mask, 0); return 0; }
#endif
#ifdef FAKE_RAVK_NO_CAMERA
int _RAVBGetStat(void) { return 0x204; }   /* lamp keyboard present, a key waiting */
#endif
#ifdef FAKE_RAVK_NO_LAMP
int _RAVNPutCmd(int cmd) { note("RAVNPutCmd(%ld)", cmd, 0); return 0; }
#endif
