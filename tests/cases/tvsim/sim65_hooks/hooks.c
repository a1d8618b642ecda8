// The program of this case, built with cc65: cl65 -t sim65c02 -O hooks.c -o hooks.sim
// The expected output, files and status are those of sim65 2.19 on "sim65 hooks.sim one two".
#include <stdio.h>
#include <string.h>
int main(int argc, char** argv) {
    int i; FILE* f; char line[40];
    printf("argc %d\n", argc);
    for (i = 0; i < argc; ++i) printf("argv[%d] %s\n", i, argv[i]);
    f = fopen("out.txt", "w");
    if (!f) { puts("no out.txt"); return 9; }
    fputs("written through the hooks\n", f);
    fclose(f);
    f = fopen("out.txt", "r");
    if (!f || !fgets(line, sizeof line, f)) { puts("cannot read"); return 8; }
    fclose(f);
    printf("read back: %s", line);
    fputs("to stderr\n", stderr);
    if (fopen("missing.txt", "r") == NULL) puts("missing.txt: not opened");
    return 3;
}
