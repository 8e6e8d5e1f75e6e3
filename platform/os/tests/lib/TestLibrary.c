/* A tiny shared library for the optional-library tests: one entry, another left out on purpose. */
int answer(void) { return 42; }
