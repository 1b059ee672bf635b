/* Host program: expat's speed on the same file, printed like xmlbench's last line. */
#include <expat.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* Counts start tags; reset before each run, so the printed count is the last run's. */
static long elements;
static void XMLCALL OnStart(void* data, const char* name, const char** attributes) {
    (void)data;
    (void)name;
    (void)attributes;
    ++elements;
}

/* A monotonic clock, so wall-clock adjustments cannot skew a timing. */
static double Seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "expat_bench file [runs]\n");
        return 1;
    }
    int runs = argc > 2 ? atoi(argv[2]) : 10;
    FILE* f = fopen(argv[1], "rb");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    char* data = malloc(size);
    if (fread(data, 1, size, f) != (size_t)size) {
        perror("read");
        return 1;
    }
    fclose(f);
    double best = 1e30, total = 0;
    for (int run = 0; run < runs; ++run) {
        /* A fresh parser per run, created and freed outside the timed span, so only parsing is
           measured. */
        XML_Parser parser = XML_ParserCreate(NULL);
        XML_SetStartElementHandler(parser, OnStart);
        elements = 0;
        double start = Seconds();
        /* The whole buffer goes in one call marked final; a parse error is reported, but the run
           still counts. */
        if (XML_Parse(parser, data, (int)size, 1) == XML_STATUS_ERROR)
            fprintf(stderr, "expat: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
        double elapsed = Seconds() - start;
        XML_ParserFree(parser);
        total += elapsed;
        if (elapsed < best) best = elapsed;
    }
    /* Decimal megabytes, as in xmlbench: 20,000,000 bytes parsed in a best 0.1 s gives 200.0 MB/s. */
    double mb = size / 1e6;
    printf("expat x%d: mean %.1f MB/s, best %.1f MB/s, %ld elements\n", runs, mb * runs / total, mb / best, elements);
    return 0;
}
