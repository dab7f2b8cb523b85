/* Debuggee: a marked image. Its start address holds the 68-byte header: a jump over it, the
   mark, the address where the image-start stop belongs, and four (start, size) ranges. */
__asm__(
    ".text\n"
    ".globl _marked_start\n"
    "_marked_start:\n"
    "    .byte 0xEB, 66\n" /* jmp short to byte 68 */
    "    .fill 14, 1, 0x90\n"
    "    .ascii \"Tessaly image 1\\0\"\n"  /* bytes 16-31 */
    "    .long _marked_go\n"               /* byte 32: where the image-start stop goes */
    "    .long 0x00401000, 0x00001000\n"   /* bytes 36-67: four ranges, the first one code */
    "    .long 0x00402000, 0x00000200\n"
    "    .long 0x00403000, 0x00000300\n"
    "    .long 0x00404000, 0x00000400\n"
    ".globl _marked_go\n"
    "_marked_go:\n"
    "    jmp _mainCRTStartup\n");

int main(void) {
    return 0;
}
