// Process entry of kavo: hands the arguments to CompilerMain.
int main() { return 0; }
