// Removed once the stack has sources of its own.
