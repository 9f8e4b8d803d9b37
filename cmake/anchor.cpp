// An empty source for targets made only of resources or of a precompiled header.
