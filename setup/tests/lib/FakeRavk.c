/* A stand-in for the keyboard mailbox library "ravk": the status the tests set in fake_stat, and every
 * port handed over recorded in fake_log. */
#include <stdio.h>
#include <string.h>

int fake_stat = 0;
char fake_log[256];

int _RAVKGetStat(void) { return fake_stat; }

int _RAVKPutSPort(int port) {
    char line[32];
    snprintf(line, sizeof line, "PutSPort(%d)", port);
    if (strlen(fake_log) + strlen(line) + 1 < sizeof fake_log) strcat(fake_log, line);
    return 0;
}
