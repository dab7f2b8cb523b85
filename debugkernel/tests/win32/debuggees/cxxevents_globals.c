/* The C++ exception debuggee's global, in C so that the stand-in expression compiler reads it. */
unsigned int gThrownAt;
