// Compiles the shared precompiled Qt header; it holds nothing of its own.
