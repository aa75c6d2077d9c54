// A small module that the guard tests copy under other modules' file names, load, and aim jumps
// at. Two exported functions give code addresses inside its image.

extern "C" __declspec(dllexport) int GuardStandInEntry() {
    return 0x5EED;
}

// A function whose first bytes a test may overwrite with a jump (a relay inside a module image).
extern "C" __declspec(dllexport) int GuardStandInPatchable() {
    return 0x7E1A;
}
