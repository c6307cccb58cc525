/* Runs with scripts/free_quarantine.c preloaded (CTest's free_quarantine):
 * each case in a child of its own, whose stderr is read and whose end is
 * checked: a write after free, a double free, a write into a realloc's old
 * block or an aligned block must end the child with SIGABRT and a report
 * naming the fault and the block; clean use of every allocation call must
 * end normally. Without the preload every faulty case fails. */
#define _GNU_SOURCE
#include <malloc.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

typedef unsigned char* Block;

/* The faulty cases free through this, so the compiler neither drops the
 * calls nor the stores after them. */
static void (*volatile release)(void*) = free;
static void* (*volatile resize)(void*, size_t) = realloc;

/* A store the compiler cannot drop, though the block is freed. */
static void poke(void* block, size_t at, unsigned char value)
{
    ((volatile unsigned char*)block)[at] = value;
}

static void clean(void)
{
    for (int i = 0; i < 2000; i++) {
        Block a = malloc((size_t)i * 7 + 1);
        a[i * 7] = 1;
        Block b = calloc(i + 1, 3);
        b = realloc(b, (size_t)i * 11 + 5);
        b[i * 11 + 4] = 2;
        void* c = NULL;
        if (posix_memalign(&c, 64, 100) != 0 || ((size_t)c & 63) != 0)
            abort();
        Block d = aligned_alloc(4096, 4096);
        if (((size_t)d & 4095) != 0 || malloc_usable_size(d) < 4096)
            abort();
        d[4095] = 3;
        free(a);
        free(b);
        free(c);
        free(d);
    }
}

/* Caught when the process ends and the blocks still held are checked. */
static void write_after_free(void)
{
    Block a = malloc(40);
    release(a);
    poke(a, 17, 1);
}

/* Caught while running: the block leaves the FIFO once 64 MB more are freed. */
static void write_after_free_found_in_flight(void)
{
    Block a = malloc(300);
    release(a);
    poke(a, 299, 0);
    for (int i = 0; i < 80; i++) {
        Block b = malloc(1 << 20);
        poke(b, 0, 1);
        release(b);
    }
    fputs("not caught while running\n", stderr);
    _exit(0);
}

static void old_block_of_a_realloc(void)
{
    Block a = malloc(100);
    Block b = resize(a, 5000);
    poke(a, 3, 9);
    release(b);
}

static void aligned_block(void)
{
    Block a = memalign(256, 200);
    release(a);
    poke(a, 199, 0);
}

static void double_free(void)
{
    Block a = malloc(24);
    poke(a, 0, 1);
    release(a);
    release(a);
}

struct Case {
    const char* name;
    void (*run)(void);
    int aborts;
    const char* says;
};

static const struct Case cases[] = {
    {"clean use of every call", clean, 0, ""},
    {"a write after free", write_after_free, 1, "WRITE AFTER FREE: block 0x"},
    {"a write after free, found in flight", write_after_free_found_in_flight, 1, "of 300 bytes, byte 299 is 0x00"},
    {"a realloc's old block", old_block_of_a_realloc, 1, "of 100 bytes, byte 3 is 0x09"},
    {"an aligned block", aligned_block, 1, "of 200 bytes, byte 199 is 0x00"},
    {"a double free", double_free, 1, "DOUBLE FREE: block 0x"},
};

int main(void)
{
    int failed = 0;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const struct Case* c = &cases[i];
        int out[2];
        if (pipe(out) != 0)
            return 2;
        fflush(NULL);
        const pid_t child = fork();
        if (child == 0) {
            dup2(out[1], 2);
            close(out[0]);
            /* No core for the cases that abort on purpose. */
            const struct rlimit none = {0, 0};
            setrlimit(RLIMIT_CORE, &none);
            c->run();
            exit(0);
        }
        close(out[1]);
        char said[8192] = "";
        size_t got = 0;
        ssize_t n;
        while ((n = read(out[0], said + got, sizeof said - 1 - got)) > 0)
            got += (size_t)n;
        said[got] = 0;
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        const int aborted = WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
        const int clean_end = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const int ok = (c->aborts ? aborted : clean_end) && strstr(said, c->says) &&
                       (!c->aborts || strstr(said, "the block was freed at:"));
        printf("%s: %s\n", ok ? "PASS" : "FAIL", c->name);
        if (!ok) {
            printf("  ended %s, said:\n%s\n", aborted ? "by SIGABRT" : clean_end ? "with status 0" : "otherwise",
                   said);
            failed++;
        }
    }
    return failed ? 1 : 0;
}
