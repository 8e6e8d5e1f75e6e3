/* Stand-in for the console keyboard library: a console keyboard is present, key commands come from
 * a queue the test fills through fake_push, and every text and camera command is recorded in
 * fake_log. The third keyboard kind answers only after fake_kind3(1) (status low byte 4); its key
 * codes come from fake_push_kind3, fake_hold_leds sets the status word's bit 0x400; fake_console(0)
 * takes the console keyboard away. */
#include <stdio.h>
#include <string.h>

char fake_log[4096];
static int queue[64];
static int queued, taken;

static void note(const char* text) {
    if (strlen(fake_log) + strlen(text) + 2 < sizeof fake_log) {
        strcat(fake_log, text);
        strcat(fake_log, ";");
    }
}

void fake_push(int command) {
    if (queued < 64) queue[queued++] = command;
}

static int kind3, leds_held;
static int console = 1;
static int queue3[64];
static int queued3, taken3;

void fake_push_kind3(int code) {
    if (queued3 < 64) queue3[queued3++] = code;
}
void fake_kind3(int present) { kind3 = present; }
void fake_console(int present) { console = present; }
void fake_hold_leds(int held) { leds_held = held; }

void fake_reset(void) {
    fake_log[0] = 0;
    queued = taken = 0;
    queued3 = taken3 = 0;
    leds_held = 0;
    console = 1;
    kind3 = 0;
}

int _RAVBGetStat(void) {
    if (!kind3) return 0;
    return 4 | (taken3 < queued3 ? 0x200 : 0) | (leds_held ? 0x400 : 0);
}
int _RAVBGetKB(void) { return taken3 < queued3 ? queue3[taken3++] : 0; }
int _RAVBPutLedCmd(int mask) {
    char line[32];
    snprintf(line, sizeof line, "LED(%d)", mask);
    note(line);
    return 0;
}

int _RAVKGetStat(void) { return console ? 2 : 0; }
int _RAVKGetCmd(void) { return taken < queued ? queue[taken++] : 0; }
int _RAVKPutString(const char* text) { note(text); return 0; }
int _RAVNPutCmd(int command) {
    char line[32];
    snprintf(line, sizeof line, "RAVNPutCmd(%d)", command);
    note(line);
    return 0;
}
