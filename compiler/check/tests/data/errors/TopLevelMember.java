// A member outside any class declaration.
int x; // error 202
