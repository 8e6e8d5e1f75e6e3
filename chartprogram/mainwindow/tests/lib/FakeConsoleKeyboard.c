/* Stand-in for the console keyboard library: a console keyboard is present, key commands come from
 * a queue the test fills through fake_push, and every text and camera command is recorded in
 * fake_log. */
#include <stdio.h>
#include <string.h>

char fake_log[4096];
static int queue[64];
static int queued, taken;

void fake_push(int command) {
    if (queued < 64) queue[queued++] = command;
}

void fake_reset(void) {
    fake_log[0] = 0;
    queued = taken = 0;
}

static void note(const char* text) {
    if (strlen(fake_log) + strlen(text) + 2 < sizeof fake_log) {
        strcat(fake_log, text);
        strcat(fake_log, ";");
    }
}

int _RAVKGetStat(void) { return 2; }
int _RAVKGetCmd(void) { return taken < queued ? queue[taken++] : 0; }
int _RAVKPutString(const char* text) { note(text); return 0; }
int _RAVNPutCmd(int command) {
    char line[32];
    snprintf(line, sizeof line, "RAVNPutCmd(%d)", command);
    note(line);
    return 0;
}
