/* The stand-in of an installed release: it prints its version (VELQA_FIXTURE_VERSION, fixed when
   it is built), adds "<version> <pid>" as a line to the file VELQA_UPDATER_MARKER names when
   that is set, and runs until it is told to end with SIGTERM. */
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void)
{
    puts(VELQA_FIXTURE_VERSION);
    fflush(stdout);
    const char* marker = getenv("VELQA_UPDATER_MARKER");
    if (marker != NULL) {
        char line[64];
        const int size = snprintf(line, sizeof line, "%s %ld\n", VELQA_FIXTURE_VERSION, (long)getpid());
        const int fd = open(marker, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0 || write(fd, line, (size_t)size) != size || close(fd) != 0)
            return 1;
    }
    for (;;)
        pause();
}
