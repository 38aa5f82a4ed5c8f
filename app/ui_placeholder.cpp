// Removed once the windows have sources of their own.
