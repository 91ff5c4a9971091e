// The shared library is the static core behind its exports; this unit only
// gives the linker a source of the shared target's own.
