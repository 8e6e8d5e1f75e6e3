// Intentionally empty: carries the shared precompiled header.
