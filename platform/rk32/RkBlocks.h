/* The stand-in memory checker's records: the blocks handed out by its allocator, the checks of
   its operations against them, and the report of an error to a listening debugger (portable C,
   tested natively by tests/RkBlocksTest.cpp). */
#ifndef RK_BLOCKS_H
#define RK_BLOCKS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RK_MAX_BLOCKS 256

/* Error codes of the checked operations (0: no error). */
enum {
    RK_OK = 0,
    RK_ERR_NOT_A_BLOCK = 1, /* the address lies in no live block (or is not one's start) */
    RK_ERR_OVERRUN = 2,     /* the range starts in a live block and runs past its end */
    RK_ERR_TABLE_FULL = 3   /* no room to record another block */
};

typedef struct {
    uintptr_t start;
    size_t size;
} RkBlock;

typedef struct {
    RkBlock blocks[RK_MAX_BLOCKS];
    int count;
} RkBlockTable;

/* Records a live block. */
int rkAddBlock(RkBlockTable* t, uintptr_t start, size_t size);
/* Forgets the block that starts at start: RK_ERR_NOT_A_BLOCK when no live block starts there
   (a second free, or a pointer into a block). */
int rkRemoveBlock(RkBlockTable* t, uintptr_t start);
/* RK_OK when [start, start+n) lies inside one live block (n 0 needs start inside one). */
int rkCheckRange(const RkBlockTable* t, uintptr_t start, size_t n);

/* The words a debugger watches. */
typedef struct {
    volatile uint32_t* breakWord; /* nonzero: stop at errors */
    volatile uint32_t* addrWord;  /* the address the error is reported at */
    volatile uint32_t* errNum;    /* the error number, one more for each error */
    volatile uint32_t* onWord;    /* nonzero while a debugger listens */
} RkDebugWords;

/* Bit of a checked operation's answer that asks its caller's entry to enter the stop routine. */
#define RK_STOP_FLAG 0x80000000u

/* Reports error (nonzero) found by an operation called from caller: the error number goes up
   by one and the caller's address is stored. Answers the error, with RK_STOP_FLAG when a
   listening debugger asked for a stop; 0 stays 0. */
uint32_t rkReport(const RkDebugWords* w, int error, uint32_t caller);

#ifdef __cplusplus
}
#endif

#endif
