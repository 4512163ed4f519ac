// A window program has no console: the run-time's own handler of a maths
// function's error would print its message to nowhere, with its strings and
// the printing code in the program. Returning 0 keeps the standard handling
// (errno and the function's result).
struct _exception;

extern "C" int _matherr(_exception*) { return 0; }
