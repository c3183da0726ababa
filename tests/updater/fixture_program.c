/* The stand-in of a new release's executable: all it does when it runs is leave a marker file
   (named by VELQA_UPDATER_MARKER, else beside itself), so a test can tell whether anything
   started it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void)
{
    char path[4096];
    const char* marker = getenv("VELQA_UPDATER_MARKER");
    if (marker != NULL) {
        snprintf(path, sizeof path, "%s", marker);
    } else {
        const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 8);
        if (size <= 0)
            return 1;
        strcpy(path + size, ".ran");
    }
    FILE* file = fopen(path, "w");
    if (file == NULL)
        return 1;
    fputs("ran\n", file);
    return fclose(file) == 0 ? 0 : 1;
}
