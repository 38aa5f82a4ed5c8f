// Removed once the link has sources of its own.
